/*
 * Builds the options dialog with fixed places in twips, starting from neutral values that a load
 * handler can overwrite. Handlers are not connected here. The drive list fills itself from the
 * given source as it is created.
 */
#include "options/optionsfrmWindow.h"

#include "platform/Twips.h"
#include "platform/WindowLook.h"

namespace orvinta {

optionsfrmWindow::optionsfrmWindow(DriveSource& drives)
    : QWidget(nullptr, kFixedDialogWindow)
{
    setWindowTitle(QStringLiteral("Options..."));
    FixSizeTwips(*this, 3615, 3375);

    Drive1 = new DriveList(drives, this);
    PlaceTwips(*Drive1, 2040, 840, 855, 315);

    Command1 = new CommandButton(QStringLiteral("Apply"), this);
    PlaceTwips(*Command1, 1320, 3000, 975, 255);

    Dir1 = new FolderList(this);
    PlaceTwips(*Dir1, 120, 1200, 3375, 1665);

    Check2 = new CheckBox(QStringLiteral("Enable screenshot hotkey (PrintScreen)"), this);
    PlaceTwips(*Check2, 120, 480, 3375, 255);
    // Grayed and disabled together: the box shows neither on nor off, and a click cannot change
    // it.
    Check2->SetValue(2);
    Check2->setEnabled(false);

    Check1 = new CheckBox(QStringLiteral("Preview screenshot after capture"), this);
    PlaceTwips(*Check1, 120, 120, 3375, 255);
    Check1->SetValue(0);

    Label1 = new QLabel(QStringLiteral("Save all screenshots to..."), this);
    // Covers 960 to 1215 twips down, across the drive list's 840 to 1155, and stacks above it
    // because it is created later.
    PlaceTwips(*Label1, 120, 960, 3375, 255);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label's rectangle overlaps the drive list, which must stay whole and take its clicks.
    Drive1->raise();

    // Each call links one pair, so the calls must run in chain order.
    setTabOrder(Check1, Check2);
    setTabOrder(Check2, Label1);
    setTabOrder(Label1, Dir1);
    setTabOrder(Dir1, Command1);
    setTabOrder(Command1, Drive1);
    Check1->setFocus();

    CentreOnScreen(*this);
}

}  // namespace orvinta
