#pragma once

#include <QString>

#include <string>
#include <string_view>

// Texts are bytes; they are shown as UTF-8, or as Latin-1 when they are not valid
// UTF-8 (files written by an older 8-bit version of the program).
QString DecodeText(std::string_view bytes);
std::string EncodeText(const QString& text);

// The bytes for a text that was shown from `shown`: those bytes themselves while the
// text is unchanged, so that a name that is not UTF-8 (a folder) survives being shown.
std::string EncodeShownText(const QString& text, std::string_view shown);
