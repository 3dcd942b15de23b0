/*
 * Adjusts a push button in two ways: Enter clicks it while it has the focus, and its caption is
 * painted with word wrap.
 */
#include "platform/controls/CommandButton.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvinta {

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Qt's own way to Enter is the auto-default button, which a dialog makes its default one.
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        // Other keys, Space among them, keep Qt's own handling.
        QPushButton::keyPressEvent(event);
        return;
    }
    // Accepting stops the key from travelling on to the parent widget.
    event->accept();
    click();
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // With its text cleared, the option makes the style draw the button without a caption; the
    // wrapped caption is then painted on top.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(), caption,
                         QPalette::ButtonText);
}

}  // namespace orvinta
