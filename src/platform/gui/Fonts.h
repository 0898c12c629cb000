#pragma once

#include <QFont>

// A font asked for by face, cell height and average character width in pixels, and
// weight; a face that is not installed is stood in for by an installed one of that size.
QFont MakeFont(const char* face, int height, int width, int weight);
