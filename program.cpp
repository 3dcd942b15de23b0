#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/Attempt.h"
#include "platform/LoadedForms.h"
#include "platform/WindowLook.h"
#include "platform/linux/LinuxPlatform.h"
#include "preview/previewfrm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    using namespace orvinta;
    PrepareProcess();
    // The utility reads no command line: Qt's own options (-style, -geometry, -reverse, ...)
    // would change its windows, so Qt gets only the program's name.
    static char defaultName[] = "orvinta";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : defaultName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Orvinta"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    QApplication::setOrganizationName(QStringLiteral("Quenrick"));
    ApplyWindowLook();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvinta/orvinta.ico")));
    // The program ends when no window is loaded, hidden ones counting; Qt's own rule counts only visible ones.
    QApplication::setQuitOnLastWindowClosed(false);

    LinuxPlatform platform;
    LoadedForms loadedForms([] { QCoreApplication::exit(0); });
    previewfrm preview(loadedForms, platform.Services());
    optionsfrm options(loadedForms, platform.Services());
    mainfrm main(loadedForms, platform.Services(), preview, options);

    Attempt([&] { platform.Services().forms.ShowModeless(main); });
    const int status = loadedForms.AnyLoaded() ? QApplication::exec() : 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
