/*
 * Checks that CheckBox accepts the values 0, 1 and 2, refuses others with PlatformError, and
 * cycles between 0 and 1 under mouse clicks.
 */
#include "platform/PlatformError.h"
#include "platform/controls/CheckBox.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvinta::test {
namespace {

TEST(CheckBoxTest, TakesOnlyTheThreeStates)
{
    CheckBox box(QStringLiteral("box"));
    for (int value : {1, 2, 0}) {
        box.SetValue(value);
        EXPECT_EQ(box.Value(), value);
    }
    // Starts from 1, so the last check shows that a refused value leaves the old one in place.
    box.SetValue(1);
    for (int refused : {3, -1, 32767}) EXPECT_THROW(box.SetValue(refused), PlatformError);
    EXPECT_EQ(box.Value(), 1);
}

// A user's click ticks or unticks; only the program grays the box.
TEST(CheckBoxTest, AClickNeverGraysTheBox)
{
    CheckBox box(QStringLiteral("box"));
    box.SetValue(2);
    // From the grayed 2 the first click unticks, then 1 and 0 alternate.
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
        seen.push_back(box.Value());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0}));
}

}  // namespace
}  // namespace orvinta::test
