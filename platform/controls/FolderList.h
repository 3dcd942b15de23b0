#pragma once

#include <QTreeWidget>

namespace orvinta {

// A folder list: the folders from the root down to the open folder, then the open
// folder's subfolders. Double-click or Enter on an entry opens that folder; moving
// the highlight alone does not. It starts on the process's current folder. Each time
// a folder is opened, the list shows as much of the path above it as fits.
class FolderList : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The open folder: absolute, without a trailing separator except for the root.
    const QString& Path() const { return path_; }
    // Opens the folder; throws PlatformError and changes nothing when the text names
    // no folder that can be opened.
    void SetPath(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Open(const QTreeWidgetItem* item);
    void FitIndentation();
    void ShowCurrent();

    QString path_;
    int levels_ = 0;  // the depth of the deepest entry, the root's being 0
    bool showCurrentPending_ = false;
};

}  // namespace orvinta
