/*
 * These tests check how our clipboard owner and the clipboard reader built on it behave next to
 * other programs on an X server. The owner offers a picture, and the reader then reads or clears
 * the selection through that same owner. The competing program is either the test desktop, which
 * takes the selection itself, or xclip, which also reads what we offer. Ownership on X is settled
 * by server timestamps, so some tests let the server clock advance between two takeovers. While
 * xclip reads from us, this process has to keep its event loop running.
 */
#include "platform/Module1.h"
#include "platform/PlatformError.h"
#include "platform/linux/ClipboardOwner.h"
#include "platform/linux/X11Clipboard.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/Process.h"
#include "tests/support/Xvfb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <ostream>
#include <string>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

QImage Solid(QRgb colour)
{
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Pixels that no compression shrinks much, so that a large picture stays large in every format.
QImage Noise(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // The product wraps modulo 2^32. The shift drops the low eight bits, which repeat with
        // short periods in such a generator, and leaves 24 bits of colour; the top byte is then
        // set to 0xff.
        for (int x = 0; x < width; ++x) row[x] = 0xff000000u | ((state = state * 1664525u + 1013904223u) >> 8);
    }
    return picture;
}

class X11ClipboardTest : public ::testing::Test {
public:
    // The clipboard owner that stays makes a program that serves the clipboard give up and end.
    ~X11ClipboardTest() override { clipboard.ClearClipboard(); }

    // Runs a command while this process goes on serving the clipboard; its standard output.
    QByteArray OutputWhileServing(const std::string& command)
    {
        // A file takes the output, so nobody has to empty a pipe while the command runs. The
        // redirection truncates it, so a second call in the same test doesn't see the first one's
        // bytes.
        const std::string output = folder.Path() + "/output";
        ChildProcess child({"sh", "-c", command + " > " + output});
        EXPECT_TRUE(WaitUntil(
            [&] {
                // The command asks this very process for the data. Without handling events on each
                // poll, both sides would wait for each other until the timeout.
                QCoreApplication::processEvents();
                return !child.Running();
            },
            10s));
        QFile file(QString::fromStdString(output));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Another program takes the clipboard with a file's content; returns once it owns it.
    void GiveClipboardToXclip(const QByteArray& content, const std::string& target)
    {
        const std::string path = folder.Path() + "/content";
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes, so xclip finds the whole content when it opens the
        // path.
        file.close();
        const unsigned long before = desktop.ClipboardOwner();
        // The command returns while a background copy of xclip goes on serving the selection.
        ASSERT_EQ(test::Run({"xclip", "-selection", "clipboard", "-t", target, "-i", path}), 0);
        // A changed owner alone is not enough: 0 stands for no owner, which also differs from the
        // window that held the selection before.
        ASSERT_TRUE(WaitUntil([&] { return desktop.ClipboardOwner() != before && desktop.ClipboardOwner() != 0; }, 5s));
    }

    // Public and static, so that the case tables further down can call it. PNG is lossless, so a
    // decoded copy has the same pixels as the picture passed in.
    static QByteArray Png(const QImage& picture)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    }

    // Declaration order matters: the desktop is constructed before the owner and the clipboard and
    // destroyed after them.
    TestDesktop desktop;
    ClipboardOwner owner;
    X11Clipboard clipboard{owner};
    TemporaryFolder folder;
};

// Until the server's clock shows a later millisecond than it did on the call: a change
// of the selection made after this is later than every earlier one.
void LetTheServerClockTick(Display* display)
{
    XSetWindowAttributes attributes{};
    // Selecting the event while creating the window means that the first property change is
    // already reported.
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, CWEventMask, &attributes);
    const Atom stamp = XInternAtom(display, "ORVINTA_TEST_STAMP", False);
    // Appending zero bytes leaves the property's value as it is, yet the server still sends a
    // PropertyNotify event, and that event carries the server's time.
    auto now = [&] {
        XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        // This blocks until the event arrives, and sends the buffered request to the server first.
        XWindowEvent(display, window, PropertyChangeMask, &event);
        return event.xproperty.time;
    };
    // If the first stamp is 5000, the loop asks again until a stamp other than 5000 comes back.
    for (const Time start = now(); now() == start;) {
    }
    XDestroyWindow(display, window);
    XSync(display, False);
}

// One history of our own clipboard use before the other program steps in; the name becomes part of
// the test's name.
struct ClearCase {
    std::string name;
    std::function<void(X11ClipboardTest&)> before;  // what we did with the clipboard before
    friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
};

class ClearTest : public X11ClipboardTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTest, ClearTakesTheSelectionFromAnotherProgramThatTookItLater)
{
    GetParam().before(*this);
    // The server ignores a selection change whose time is earlier than the last one. Within the
    // same millisecond, a clear that reused an old time would still succeed and the test would
    // prove nothing.
    LetTheServerClockTick(desktop.Connection());
    desktop.OwnClipboard();

    clipboard.ClearClipboard();

    EXPECT_FALSE(desktop.ClipboardHasOwner());
}

// The three cases differ in what our side did last: nothing, an offer, or a clear. An owner that
// remembered a time from that step must not use it for the new clear.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, ClearTest,
    ::testing::Values(ClearCase{"NothingBefore", [](X11ClipboardTest&) {}},
                      ClearCase{"AfterAnOffer", [](X11ClipboardTest& test) { test.owner.Offer(Solid(qRgb(4, 5, 6))); }},
                      ClearCase{"AfterAClear", [](X11ClipboardTest& test) { test.clipboard.ClearClipboard(); }}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

TEST_F(X11ClipboardTest, OfferTakesTheClipboardFromAnotherProgramThatTookItSinceTheClear)
{
    clipboard.ClearClipboard();
    LetTheServerClockTick(desktop.Connection());
    desktop.OwnClipboard();
    // Remembered so that the check below can tell a real takeover from a selection that stayed
    // where it was.
    const unsigned long other = desktop.ClipboardOwner();

    const QImage ours = Solid(qRgb(7, 8, 9));
    owner.Offer(ours);

    EXPECT_NE(desktop.ClipboardOwner(), other);
    EXPECT_EQ(clipboard.ReadClipboardBitmap(CF_BITMAP), ours);
}

// Our own selection is read without any encoding: the picture shares the offered pixels.
TEST_F(X11ClipboardTest, ReadGivesTheOfferedPictureThatLaterChangesLeaveAlone)
{
    const QImage first = Solid(qRgb(1, 2, 3));
    owner.Offer(first);

    const CapturedPicture picture = clipboard.ReadClipboardBitmap(CF_BITMAP);
    owner.Offer(Solid(qRgb(200, 100, 50)));
    clipboard.ClearClipboard();

    // Equal addresses show that no pixels were copied. The first picture is still alive here, so
    // its buffer can't have been released and reused.
    EXPECT_EQ(picture.constBits(), first.constBits());
    // Compared with a fresh picture, because the first one shares the buffer and would match even
    // if the pixels had been overwritten.
    EXPECT_EQ(picture, Solid(qRgb(1, 2, 3)));
}

TEST_F(X11ClipboardTest, AnotherFormatFails)
{
    // With a picture on offer, the exception must come from the requested format and not from an
    // empty clipboard.
    owner.Offer(Solid(qRgb(9, 9, 9)));
    EXPECT_THROW(clipboard.ReadClipboardBitmap(1), PlatformError);
}

struct ReadCase {
    std::string name;
    std::function<void(X11ClipboardTest&)> change;  // after our picture went on the clipboard
    bool givesOurPicture;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadAfterChangeTest : public X11ClipboardTest, public ::testing::WithParamInterface<ReadCase> {};

// When the clipboard holds no picture, the read gives a null picture and doesn't throw.
TEST_P(ReadAfterChangeTest, GivesOurPictureOnlyWhileTheClipboardHoldsIt)
{
    const QImage ours = Solid(qRgb(10, 20, 30));
    owner.Offer(ours);
    GetParam().change(*this);

    const CapturedPicture picture = clipboard.ReadClipboardBitmap(CF_BITMAP);

    if (GetParam().givesOurPicture)
        EXPECT_EQ(picture, ours);
    else
        EXPECT_TRUE(picture.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, ReadAfterChangeTest,
    ::testing::Values(
        ReadCase{"Unchanged", [](X11ClipboardTest&) {}, true},
        ReadCase{"Cleared", [](X11ClipboardTest& test) { test.clipboard.ClearClipboard(); }, false},
        ReadCase{"TextOfAnotherProgram",
                 [](X11ClipboardTest& test) { test.GiveClipboardToXclip("some text", "UTF8_STRING"); }, false},
        ReadCase{"AnotherPicture",
                 [](X11ClipboardTest& test) {
                     // Blue is 31 here and 30 in our picture, so a read that still returned our
                     // own pixels would fail the comparison.
                     test.GiveClipboardToXclip(X11ClipboardTest::Png(Solid(qRgb(10, 20, 31))), "image/png");
                 },
                 false},
        // What a clipboard manager does that takes the selection over with our data.
        ReadCase{"SamePictureFromAnotherProgram",
                 [](X11ClipboardTest& test) {
                     test.GiveClipboardToXclip(X11ClipboardTest::Png(Solid(qRgb(10, 20, 30))), "image/png");
                 },
                 true}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct ServeCase {
    std::string name;
    std::string target;
    const char* format;
    // At three bytes a pixel, 40 x 30 makes 3600 bytes and 1600 x 1000 makes 4.8 million.
    QSize size;  // the large ones go in increments
    friend void PrintTo(const ServeCase& c, std::ostream* os) { *os << c.name; }
};

class ServeTest : public X11ClipboardTest, public ::testing::WithParamInterface<ServeCase> {};

TEST_P(ServeTest, AnotherProgramReadsThePicture)
{
    const QImage picture = Noise(GetParam().size.width(), GetParam().size.height());
    owner.Offer(picture);

    const QByteArray bytes = OutputWhileServing("xclip -selection clipboard -o -t " + GetParam().target);

    // Naming the format makes a wrong encoding fail to decode, which gives a null picture. The
    // conversion is needed because two QImages of different formats never compare equal.
    EXPECT_EQ(QImage::fromData(bytes, GetParam().format).convertToFormat(QImage::Format_RGB32), picture);
    // xclip prints one target a line. Splitting compares whole names, so a longer name that merely
    // contains one of these doesn't count.
    const QByteArray targets = OutputWhileServing("xclip -selection clipboard -o -t TARGETS");
    for (const char* target : {"TARGETS", "TIMESTAMP", "MULTIPLE", "image/png", "image/bmp"})
        EXPECT_TRUE(targets.split('\n').contains(target)) << target << " missing from " << targets.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, ServeTest,
                         ::testing::Values(ServeCase{"SmallPng", "image/png", "PNG", {40, 30}},
                                           ServeCase{"SmallBmp", "image/bmp", "BMP", {40, 30}},
                                           ServeCase{"LargePng", "image/png", "PNG", {1600, 1000}},
                                           ServeCase{"LargeBmp", "image/bmp", "BMP", {1600, 1000}}),
                         [](const ::testing::TestParamInfo<ServeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvinta::test
