#include "platform/Module1.h"
#include "platform/PlatformError.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/XDisplay.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/Process.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvinta::test {
namespace {

QImage Solid(QRgb colour)
{
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

class QtClipboardTest : public ::testing::Test {
protected:
    // Another program takes the clipboard, and we process the news of it, as the capture
    // cycle does before it clears the clipboard: Qt stamps its own selection requests
    // with the time of the last event it processed, which the server refuses when older.
    void TakeClipboardElsewhere()
    {
        bool changed = false;
        const QMetaObject::Connection connection =
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [&](QClipboard::Mode mode) {
                changed = changed || mode == QClipboard::Clipboard;
            });
        desktop.OwnClipboard();
        const bool noticed = WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return changed;
            },
            std::chrono::seconds(5));
        QObject::disconnect(connection);
        ASSERT_TRUE(noticed);
    }

    TestDesktop desktop;
    QtClipboard clipboard;
};

TEST_F(QtClipboardTest, ClearTakesTheSelectionFromAnotherProgram)
{
    TakeClipboardElsewhere();

    clipboard.ClearClipboard();

    SyncWithQt();
    EXPECT_FALSE(desktop.ClipboardHasOwner());
}

TEST_F(QtClipboardTest, ReadGivesAPictureThatLaterChangesLeaveAlone)
{
    const QImage first = Solid(qRgb(1, 2, 3));
    QGuiApplication::clipboard()->setImage(first);

    const CapturedPicture picture = clipboard.ReadClipboardBitmap(CF_BITMAP);
    QGuiApplication::clipboard()->setImage(Solid(qRgb(200, 100, 50)));
    clipboard.ClearClipboard();

    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), first);
}

struct NoBitmapCase {
    std::string name;
    std::function<void(QtClipboard&)> fill;
    int format;
};

class NoBitmapTest : public QtClipboardTest, public ::testing::WithParamInterface<NoBitmapCase> {};

TEST_P(NoBitmapTest, ReadFails)
{
    GetParam().fill(clipboard);

    EXPECT_THROW(clipboard.ReadClipboardBitmap(GetParam().format), PlatformError);
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, NoBitmapTest,
    ::testing::Values(
        NoBitmapCase{"ClearedAfterAPicture",
                     [](QtClipboard& clipboard) {
                         QGuiApplication::clipboard()->setImage(Solid(qRgb(9, 9, 9)));
                         clipboard.ClearClipboard();
                     },
                     CF_BITMAP},
        NoBitmapCase{"TextOnly", [](QtClipboard&) { QGuiApplication::clipboard()->setText(QStringLiteral("text")); },
                     CF_BITMAP},
        NoBitmapCase{"AnotherFormat",
                     [](QtClipboard&) { QGuiApplication::clipboard()->setImage(Solid(qRgb(9, 9, 9))); }, 1}),
    [](const ::testing::TestParamInfo<NoBitmapCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvinta::test
