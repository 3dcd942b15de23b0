#include "platform/Conversions.h"

#include "platform/PlatformError.h"

#include <QRegularExpression>

#include <cmath>

namespace orvinta {

double TextToDouble(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch()) throw PlatformError("not a number");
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
