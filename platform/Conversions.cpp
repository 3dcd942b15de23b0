#include "platform/Conversions.h"

#include "platform/PlatformError.h"

#include <cmath>

namespace orvinta {

namespace {

// Blanks and digits in the ASCII sense only: a digit or space of another script is no part of a number.
bool IsBlank(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Blanks, a sign, digits with at most one decimal point and at least one digit, an
// exponent with at least one digit, blanks; nothing else.
bool IsNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype end = text.size();
    auto skip = [&](auto accepts) {
        const qsizetype from = i;
        while (i < end && accepts(text[i])) ++i;
        return i - from;
    };
    auto sign = [&] {
        if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
    };
    skip(IsBlank);
    sign();
    qsizetype digits = skip(IsDigit);
    if (i < end && text[i] == u'.') {
        ++i;
        digits += skip(IsDigit);
    }
    if (digits == 0) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        sign();
        if (skip(IsDigit) == 0) return false;
    }
    skip(IsBlank);
    return i == end;
}

}  // namespace

double TextToDouble(const QString& text)
{
    if (!IsNumber(text)) throw PlatformError("not a number");
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) throw PlatformError("number out of range");
    return value;
}

std::int16_t TextToInteger16(const QString& text)
{
    const double rounded = std::nearbyint(TextToDouble(text));
    if (rounded < -32768.0 || rounded > 32767.0) throw PlatformError("number out of range");
    return static_cast<std::int16_t>(rounded);
}

}  // namespace orvinta
