/*
 * Gives access to the dialog's controls through plain pointers. The window is their Qt parent and
 * deletes them, so no pointer may be kept after it is gone.
 */
#pragma once

#include "platform/controls/CheckBox.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/DriveList.h"
#include "platform/controls/FolderList.h"

#include <QLabel>
#include <QWidget>

namespace orvinta {

// The options dialog in its design state.
class optionsfrmWindow : public QWidget {
    Q_OBJECT
public:
    explicit optionsfrmWindow(DriveSource& drives);

    DriveList* Drive1;
    CommandButton* Command1;
    FolderList* Dir1;
    CheckBox* Check2;
    CheckBox* Check1;
    QLabel* Label1;
};

}  // namespace orvinta
