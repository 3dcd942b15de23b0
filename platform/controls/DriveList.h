#pragma once

#include "platform/DriveSource.h"

#include <QComboBox>

namespace orvinta {

// A drop-down list of drives, each shown by its mount path: whole in the open list,
// its end where the closed box is too narrow for it. It starts on the drive
// that holds the process's current folder and reports Change only when the user
// picks another drive; nothing else moves it.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(DriveSource& source, QWidget* parent = nullptr);

    // The text of the current drive; throws PlatformError when there is none.
    QString Drive() const;

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Picked(int index);

    int shown_ = -1;
};

}  // namespace orvinta
