/*
 * Shows the main window through the platform's form service, polls until the desktop reports it
 * shown, and stores settings with a read back as the proof.
 */
#include "tests/capture/RealWindows.h"

#include "main/SettingsKeys.h"
#include "platform/Attempt.h"
#include "platform/linux/XDisplay.h"
#include "tests/support/Process.h"

namespace orvinta::test {

void RealWindowsTest::Start()
{
    platform.Services().forms.ShowModeless(main);
    ASSERT_TRUE(WaitUntilViewable(main.Window()));
}

bool RealWindowsTest::WaitUntilViewable(QWidget& window)
{
    return WaitUntil(
        [&] {
            // Nothing else runs Qt's event loop while this waits, so each round has to handle the
            // pending events itself.
            QCoreApplication::processEvents();
            SyncWithQt();
            return desktop.IsShown(window.winId());
        },
        std::chrono::seconds(5));
}

bool RealWindowsTest::StoreSetting(const QString& key, const QString& value)
{
    SettingsStore& settings = platform.Services().settings;
    return Attempt([&] { settings.WriteSetting(kApplication, kSection, key, value); }) &&
           settings.ReadSetting(kApplication, kSection, key) == value;
}

}  // namespace orvinta::test
