/*
 * Sets the application's default font, letting Qt pick another sans-serif face when the named one
 * is missing.
 */
#include "platform/WindowLook.h"

#include <QApplication>
#include <QFont>

namespace orvinta {

void ApplyWindowLook()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    QApplication::setFont(font);
}

}  // namespace orvinta
