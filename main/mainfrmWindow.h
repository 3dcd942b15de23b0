#pragma once

#include "platform/controls/CommandButton.h"
#include "platform/controls/ImageControl.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

namespace orvinta {

// The main window in its design state: the capture button, the watcher's timer,
// the hidden image that holds the latest capture, and the File and Help menus.
class mainfrmWindow : public QMainWindow {
    Q_OBJECT
public:
    mainfrmWindow();

    QWidget* client;
    QTimer* Timer1;
    CommandButton* Command1;
    ImageControl* Orvinta;
    QMenu* file;
    QAction* options;
    QAction* exit;
    QMenu* help;
    QAction* about;
};

}  // namespace orvinta
