/*
 * Pins down the look and the keyboard behaviour of the options dialog: sizes, positions, texts,
 * window flags, tab order and the keys that trigger Apply. Each test opens the dialog through the
 * fixture and inspects the real widgets, sending keys to whichever one has the focus. The focus
 * tests build on each other: the tab order proved by one is what lets KeyTest reach a control by
 * counting Tabs from Check1.
 */
#include "tests/options/OptionsFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace orvinta::test {
namespace {

using ::testing::ElementsAre;

// At 96 DPI a pixel is 15 twips.
TEST_F(OptionsTest, DesignPlacesTheControlsAsDeclared)
{
    optionsfrmWindow& dialog = Open();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options..."));
    // The form is 3615 by 3375 twips, and 3615 / 15 = 241, 3375 / 15 = 225.
    EXPECT_EQ(dialog.size(), QSize(241, 225));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    // No window manager frames it here: its own area is centred on the whole screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::center rounds to whole pixels, hence the tolerance of 1.
    EXPECT_NEAR(dialog.geometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(dialog.geometry().center().y(), screen.center().y(), 1);

    EXPECT_EQ(dialog.Drive1->geometry(), QRect(136, 56, 57, 21));
    EXPECT_EQ(dialog.Command1->geometry(), QRect(88, 200, 65, 17));
    EXPECT_EQ(dialog.Dir1->geometry(), QRect(8, 80, 225, 111));
    EXPECT_EQ(dialog.Check2->geometry(), QRect(8, 32, 225, 17));
    EXPECT_EQ(dialog.Check1->geometry(), QRect(8, 8, 225, 17));
    // Label1 covers x 8 to 232 and y 64 to 80, Drive1 x 136 to 192 and y 56 to 76. The point
    // probed at the end, (137, 75), lies in both, so it shows which widget is on top.
    EXPECT_EQ(dialog.Label1->geometry(), QRect(8, 64, 225, 17));

    EXPECT_EQ(dialog.Command1->text(), QStringLiteral("Apply"));
    EXPECT_FALSE(dialog.Command1->isDefault());
    EXPECT_EQ(dialog.Check2->text(), QStringLiteral("Enable screenshot hotkey (PrintScreen)"));
    EXPECT_EQ(dialog.Check1->text(), QStringLiteral("Preview screenshot after capture"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Save all screenshots to..."));
    EXPECT_TRUE(dialog.Check1->isEnabled());
    EXPECT_FALSE(dialog.Check2->isEnabled());
    // Check2 is grayed as well as disabled.
    EXPECT_EQ(dialog.Check2->Value(), 2);

    // The drive list lies over the label where their rectangles meet, so it is drawn and clicked whole.
    EXPECT_EQ(dialog.childAt(dialog.Drive1->geometry().bottomLeft() + QPoint(1, -1)), dialog.Drive1);
}

// Four Tabs lead once round the ring and back to Check1. Check2 is disabled and the label takes no
// focus, so neither appears.
TEST_F(OptionsTest, Check1HasTheFocusAndTabPassesOverCheck2AndTheLabel)
{
    optionsfrmWindow& dialog = Open();
    EXPECT_EQ(dialog.focusWidget(), dialog.Check1);

    std::vector<QWidget*> forward;
    for (int i = 0; i < 4; ++i) {
        // The target is looked up on each pass, because the key before it moved the focus.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        forward.push_back(dialog.focusWidget());
    }
    EXPECT_THAT(forward, ElementsAre(dialog.Dir1, dialog.Command1, dialog.Drive1, dialog.Check1));

    std::vector<QWidget*> backward;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(dialog.focusWidget());
    }
    EXPECT_THAT(backward, ElementsAre(dialog.Drive1, dialog.Command1, dialog.Dir1, dialog.Check1));
}

// Following the tab order, 0 is Check1, 1 the folder list, 2 Apply and 3 the drive list.
struct KeyCase {
    const char* name;
    int tabs;  // from Check1 to the control that gets the key
    Qt::Key key;
    bool applies;
};

class KeyTest : public OptionsTest, public ::testing::WithParamInterface<KeyCase> {};

// The window is no dialog: Esc closes nothing, and Enter presses Apply only on Apply.
TEST_P(KeyTest, OnlyEnterOnApplyApplies)
{
    const KeyCase& c = GetParam();
    optionsfrmWindow& dialog = Open();
    for (int i = 0; i < c.tabs; ++i) QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);

    QTest::keyClick(dialog.focusWidget(), c.key);

    // Applying shows in two ways: the form is unloaded, and two settings, directory and preview,
    // are written.
    EXPECT_EQ(options.IsLoaded(), !c.applies);
    EXPECT_EQ(fake.CountOf("WriteSetting"), c.applies ? 2 : 0);
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so Apply is tried
// with both.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"EscOnCheck1", 0, Qt::Key_Escape, false}, KeyCase{"EscOnApply", 2, Qt::Key_Escape, false},
                      KeyCase{"EnterOnCheck1", 0, Qt::Key_Return, false},
                      KeyCase{"EnterOnFolderList", 1, Qt::Key_Return, false},
                      KeyCase{"EnterOnApply", 2, Qt::Key_Return, true},
                      KeyCase{"KeypadEnterOnApply", 2, Qt::Key_Enter, true},
                      KeyCase{"EnterOnDriveList", 3, Qt::Key_Return, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvinta::test
