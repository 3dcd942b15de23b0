/*
 * Carries out form operations on Qt widgets and reports sizes in twips. Hiding and event
 * processing work as a pair: SetWindowVisible registers a window with sync_ before hiding it, and
 * the next ProcessPendingEvents waits until it is off the screen.
 */
#include "platform/linux/X11FormRuntime.h"

#include "platform/Form.h"
#include "platform/PlatformError.h"
#include "platform/Twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace orvinta {

namespace {

QWidget& LoadedWindow(Form& form)
{
    if (!form.IsLoaded()) throw PlatformError("window not loaded");
    return form.Window();
}

}  // namespace

void X11FormRuntime::ProcessPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Comes last so that windows hidden by the handlers just run are waited for too; with none
    // registered it returns at once.
    sync_.WaitUntilHiddenWindowsAreOffScreen();
}

void X11FormRuntime::ShowModeless(Form& window)
{
    window.Show();
}

void X11FormRuntime::UnloadWindow(Form& window)
{
    window.Unload();
}

void X11FormRuntime::SetWindowVisible(Form& window, bool visible)
{
    QWidget& widget = LoadedWindow(window);
    // Has to precede setVisible, because the window's frame is looked up while it is still mapped.
    // A window already hidden is skipped, as no unmap would follow.
    if (!visible && widget.isVisible()) sync_.ExpectHidden(widget);
    widget.setVisible(visible);
}

void X11FormRuntime::RepaintWindow(Form& window)
{
    LoadedWindow(window).repaint();
}

HWND X11FormRuntime::GetWindowHandle(Form& window)
{
    return static_cast<HWND>(LoadedWindow(window).winId());
}

float X11FormRuntime::GetClientSize(Form& window, Axis axis)
{
    if (!window.IsLoaded()) throw PlatformError("window not loaded");
    const QWidget& client = window.ClientArea();
    const int pixels = axis == Axis::Horizontal ? client.width() : client.height();
    // At 15 twips per pixel, a client area 200 pixels wide gives 3000.
    return static_cast<float>(pixels) * TwipsPerPixel(axis);
}

float X11FormRuntime::GetScreenSize(Axis axis)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) throw PlatformError("no screen");
    const int pixels = axis == Axis::Horizontal ? screen->geometry().width() : screen->geometry().height();
    return static_cast<float>(pixels) * TwipsPerPixel(axis);
}

float X11FormRuntime::GetTwipsPerPixel(Axis axis)
{
    return TwipsPerPixel(axis);
}

void X11FormRuntime::ShowInformationBox(const QString& text, const QString& title)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Information, title, shown, QMessageBox::Ok);
    // Blocks in a nested event loop until the box is closed, so other handlers can run meanwhile.
    box.exec();
}

}  // namespace orvinta
