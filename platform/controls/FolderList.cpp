#include "platform/controls/FolderList.h"

#include "platform/Attempt.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>
#include <filesystem>

namespace orvinta {

namespace {

constexpr int kPathRole = Qt::UserRole;
// The indent of a level while the path is shallow; deeper paths get a smaller one.
constexpr int kIndentation = 8;

std::filesystem::path NativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The visible subfolders, sorted by name; throws when the folder cannot be opened.
QStringList Subfolders(const QString& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(NativePath(folder), error);
    if (error) throw PlatformError("cannot open " + folder.toStdString());
    QStringList names;
    for (const auto& entry : entries) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry.path().filename().native()));
        std::error_code ignored;
        if (!name.startsWith(QLatin1Char('.')) && entry.is_directory(ignored)) names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString Child(const QString& folder, const QString& name)
{
    return folder == QStringLiteral("/") ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(kIndentation);
    if (!Attempt([this] { SetPath(QDir::currentPath()); })) Attempt([this] { SetPath(QStringLiteral("/")); });
}

void FolderList::SetPath(const QString& path)
{
    if (path.isEmpty()) throw PlatformError("no folder");
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList subfolders = Subfolders(folder);

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    auto* item = new QTreeWidgetItem(this, {QStringLiteral("/")});
    item->setData(0, kPathRole, QStringLiteral("/"));
    item->setIcon(0, open);
    QString reached = QStringLiteral("/");
    const QStringList names = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        reached = Child(reached, name);
        item = new QTreeWidgetItem(item, {name});
        item->setData(0, kPathRole, reached);
        item->setIcon(0, open);
    }
    QTreeWidgetItem* const current = item;
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const QString& name : subfolders) {
        auto* child = new QTreeWidgetItem(current, {name});
        child->setData(0, kPathRole, Child(folder, name));
        child->setIcon(0, closed);
    }
    expandAll();
    setCurrentItem(current);
    path_ = folder;
    levels_ = static_cast<int>(names.size()) + (subfolders.isEmpty() ? 0 : 1);
    FitIndentation();
    showCurrentPending_ = true;
    if (isVisible()) ShowCurrent();
}

// The deepest entry keeps at least half the width for its icon and name, so that
// deep names stay readable; shallow paths keep the full indent.
void FolderList::FitIndentation()
{
    const int room = viewport()->width() / 2;
    setIndentation(levels_ == 0 ? kIndentation : std::clamp(room / levels_, 0, kIndentation));
}

// As much of the path above the open folder as fits, with the open folder on the screen.
void FolderList::ShowCurrent()
{
    showCurrentPending_ = false;
    if (QTreeWidgetItem* current = currentItem()) scrollToItem(current, QAbstractItemView::PositionAtBottom);
}

void FolderList::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    FitIndentation();
}

// Before its first showing the list has no height of its own to place the open folder in.
void FolderList::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    if (showCurrentPending_) ShowCurrent();
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    Open(currentItem());
    event->accept();
}

// The view's own handling would touch the item after opening has replaced it.
void FolderList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    Open(itemAt(event->position().toPoint()));
    event->accept();
}

// A folder that went away since it was listed stays unopened.
void FolderList::Open(const QTreeWidgetItem* item)
{
    if (item == nullptr) return;
    const QString path = item->data(0, kPathRole).toString();
    Attempt([&] { SetPath(path); });
}

}  // namespace orvinta
