// Unit tests run real widgets without a display.
#include "platform/WindowLook.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The offscreen platform cannot raise windows; saying so on every show drowns the output.
void QuietRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("does not support raise"))) return;
    qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietRaiseWarning);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    orvinta::ApplyWindowLook();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
