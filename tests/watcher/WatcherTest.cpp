#include "tests/main/Fixture.h"

namespace orvinta::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One whole capture with the preview off, as the fixture's settings give it.
const std::vector<std::string> kCapture = CaptureCalls(false);

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Only the calls that show where captures and waits fall.
std::vector<std::string> Milestones(const std::vector<std::string>& calls)
{
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        if (call.rfind("GetKeyState(", 0) == 0 || call.rfind("Sleep(", 0) == 0 ||
            call.rfind("SavePictureAsBmp(", 0) == 0)
            kept.push_back(call);
    return kept;
}

struct TickCase {
    const char* name;
    std::int16_t keyState;
    VbBoolean doneSS;
    std::vector<std::string> calls;
};

void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

class TickTest : public MainWindowTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, ActsOnTheKeyStateAndDoneSSAsItFindsThem)
{
    const TickCase& c = GetParam();
    Start();
    main.DoneSS = c.doneSS;
    fake.keyStates = {c.keyState};

    main.Timer1_Timer();

    EXPECT_THAT(fake.calls, ElementsAreArray(c.calls));
    EXPECT_EQ(fake.saved.size(), c.calls.size() > 1 ? 1u : 0u);
    EXPECT_EQ(main.DoneSS, c.calls.size() > 1 ? vbTrue : c.doneSS);
}

const std::vector<std::string> kOnlyTheKeyState = {"GetKeyState(44)"};

INSTANTIATE_TEST_SUITE_P(
    States, TickTest,
    ::testing::Values(TickCase{"ZeroWhileIdle", 0, vbTrue, kOnlyTheKeyState},
                      TickCase{"ZeroDuringCapture", 0, vbFalse, kOnlyTheKeyState},
                      TickCase{"DownDuringCapture", -32768, vbFalse, kOnlyTheKeyState},
                      TickCase{"ToggledDuringCapture", 1, vbFalse, kOnlyTheKeyState},
                      // Only -1 is true here; any other nonzero value is not.
                      TickCase{"DownWithDoneSSOne", -32768, 1, kOnlyTheKeyState},
                      TickCase{"DownWhileIdle", -32768, vbTrue,
                               Concat({{"GetKeyState(44)", "Sleep(100)"}, kCapture, {"Sleep(500)"}})},
                      TickCase{"ToggledWhileIdle", 1, vbTrue,
                               Concat({{"GetKeyState(44)", "Sleep(100)"}, kCapture, {"Sleep(500)"}})}),
    [](const auto& info) { return std::string(info.param.name); });

// A tick handled at each pending-events step of a running capture reads the key and starts nothing.
struct NestedTickCase {
    const char* name;
    bool startedByWatcher;
};

void PrintTo(const NestedTickCase& c, std::ostream* os)
{
    *os << c.name;
}

class TickInsideCaptureTest : public MainWindowTest, public ::testing::WithParamInterface<NestedTickCase> {};

TEST_P(TickInsideCaptureTest, StartsNoSecondCapture)
{
    Start();
    // Enough nonzero states for every tick; should one start a capture, the queue still runs dry.
    fake.keyStates = std::deque<std::int16_t>(8, -32768);
    fake.onProcessEvents = [&] { main.Timer1_Timer(); };

    if (GetParam().startedByWatcher)
        main.Timer1_Timer();
    else
        main.Controls().Command1->click();

    const std::vector<std::string> nested(4, "GetKeyState(44)");
    const std::string save = kCapture.back();
    EXPECT_THAT(Milestones(fake.calls),
                GetParam().startedByWatcher
                    ? ElementsAreArray(Concat({{"GetKeyState(44)", "Sleep(100)"}, nested, {save, "Sleep(500)"}}))
                    : ElementsAreArray(Concat({nested, {save}})));
    EXPECT_EQ(main.DoneSS, vbTrue);
}

INSTANTIATE_TEST_SUITE_P(Starters, TickInsideCaptureTest,
                         ::testing::Values(NestedTickCase{"Button", false}, NestedTickCase{"Watcher", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The outer cycle's hide fails, so a click reaches the button inside it; the inner cycle ends
// with DoneSS true, and a later tick of the outer cycle starts a third capture with both waits.
TEST_F(MainWindowTest, TickAfterANestedClickCaptureStartsAThirdCapture)
{
    Start();
    fake.failing.insert("SetWindowVisible#1");
    int step = 0;
    std::vector<VbBoolean> doneSSAtTick;
    fake.onProcessEvents = [&] {
        ++step;
        if (step == 1) main.Controls().Command1->click();  // outer step 3: the inner cycle runs steps 2 to 5
        if (step == 6) {                                   // outer step 6
            doneSSAtTick.push_back(main.DoneSS);
            fake.keyStates = {-32768};
            main.Timer1_Timer();
        }
    };

    main.Controls().Command1->click();

    const std::string save = kCapture.back();
    EXPECT_THAT(doneSSAtTick, ElementsAre(vbTrue));
    EXPECT_THAT(Milestones(fake.calls), ElementsAre(save, "GetKeyState(44)", "Sleep(100)", save, "Sleep(500)", save));
    EXPECT_EQ(fake.saved.size(), 3u);
    EXPECT_EQ(main.DoneSS, vbTrue);
}

}  // namespace
}  // namespace orvinta::test
