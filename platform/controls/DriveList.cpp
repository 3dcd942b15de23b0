#include "platform/controls/DriveList.h"

#include "platform/PlatformError.h"

#include <QAbstractItemView>
#include <QDir>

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

}  // namespace orvinta
