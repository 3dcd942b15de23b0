#include "platform/controls/DriveList.h"

#include "platform/PlatformError.h"

#include <QAbstractItemView>
#include <QDir>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace orvinta {

namespace {

bool Holds(const QString& drive, const QString& folder)
{
    if (drive == QStringLiteral("/")) return true;
    return folder == drive || folder.startsWith(drive + QLatin1Char('/'));
}

// The drive whose mount path is the longest one that holds the folder; the first
// drive when none does.
int DriveHolding(const std::vector<QString>& drives, const QString& folder)
{
    int found = -1;
    for (int i = 0; i < static_cast<int>(drives.size()); ++i)
        if (Holds(drives[i], folder) && (found < 0 || drives[i].size() > drives[found].size())) found = i;
    return found < 0 && !drives.empty() ? 0 : found;
}

}  // namespace

DriveList::DriveList(DriveSource& source, QWidget* parent) : QComboBox(parent)
{
    const std::vector<QString> drives = source.Drives();
    for (const QString& drive : drives) addItem(drive);
    setCurrentIndex(DriveHolding(drives, QDir::currentPath()));
    shown_ = currentIndex();
    // The box is narrow; the open list shows the mount paths whole.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 8);
    connect(this, &QComboBox::activated, this, &DriveList::Picked);
}

QString DriveList::Drive() const
{
    if (currentIndex() < 0) throw PlatformError("no drive");
    return currentText();
}

void DriveList::Picked(int index)
{
    if (index == shown_) return;
    shown_ = index;
    emit Change();
}

// The closed box is narrow: it shows the end of the mount path, which tells one
// drive from another (/media/usb1, /media/usb2), where Qt would cut off the end.
void DriveList::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the label a pixel in from either side of the field.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideLeft, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace orvinta
