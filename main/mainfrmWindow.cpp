/*
 * Builds the main window's controls and menus in the constructor, in their design state. The
 * client area has a fixed size in twips, and the button and image are placed within it. No handler
 * is connected here.
 */
#include "main/mainfrmWindow.h"

#include "platform/Twips.h"

#include <QMenuBar>

namespace orvinta {

mainfrmWindow::mainfrmWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Orvinta"));

    client = new QWidget(this);
    FixSizeTwips(*client, 2535, 1455);
    setCentralWidget(client);

    Timer1 = new QTimer(this);
    // Milliseconds, so one tick a second once started; nothing here starts it.
    Timer1->setInterval(1000);

    Command1 = new CommandButton(QStringLiteral("Capture Screen"), client);
    PlaceTwips(*Command1, 660, 240, 1215, 975);

    Orvinta = new ImageControl(client);
    PlaceTwips(*Orvinta, 2280, 0, 255, 255);
    Orvinta->SetStretch(false);
    Orvinta->hide();

    file = menuBar()->addMenu(QStringLiteral("File"));
    options = file->addAction(QStringLiteral("Options"));
    exit = file->addAction(QStringLiteral("Exit"));
    help = menuBar()->addMenu(QStringLiteral("Help"));
    about = help->addAction(QStringLiteral("About"));

    Command1->setFocus();
    // The hint covers the menu bar and the fixed client area, so both must exist first; centring
    // in turn needs the final size.
    setFixedSize(sizeHint());
    CentreOnScreen(*this);
}

}  // namespace orvinta
