// Tests of the real platform layer, each process on a private X server.
#include "platform/WindowLook.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/support/Xvfb.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace orvinta::test {
XTestEnvironment* environment = nullptr;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Built before the QApplication, which reads DISPLAY and the platform name when constructed,
    // and destroyed after it, so the server outlives Qt's connection.
    orvinta::test::XTestEnvironment environment;
    orvinta::test::environment = &environment;
    orvinta::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    orvinta::ApplyWindowLook();
    const int status = RUN_ALL_TESTS();
    // No event loop runs after the tests, so objects given to deleteLater are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
