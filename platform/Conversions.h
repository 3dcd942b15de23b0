#pragma once

#include <QString>

#include <cstdint>

namespace orvinta {

// Text to number as the settings are read back: blanks around the number, a sign,
// a decimal point and an exponent are taken. Throws PlatformError on the empty
// text, on text that is no number and on a number out of range.
double TextToDouble(const QString& text);
// As TextToDouble, then rounded to the nearest integer, halves to the even one;
// throws PlatformError outside -32768..32767.
std::int16_t TextToInteger16(const QString& text);

}  // namespace orvinta
