#pragma once

#include <QFont>

// A font asked for by face, cell height and average character width in pixels, and
// weight; an unknown face falls back to an installed one of that size.
QFont MakeFont(const char* face, int height, int width, int weight);
