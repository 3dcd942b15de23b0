#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The program with a fresh save folder and the preview off, its main window up.
class WatcherEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shots_ = environment->Home() + "/watcher-shots";
        std::filesystem::remove_all(shots_);
        std::filesystem::create_directories(shots_);
        WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots_ + "\nPreview=0\n");
        program_.emplace(std::vector<std::string>{ProgramPath()});
        ASSERT_TRUE(WaitUntil([] { return !FindWindow("Orvinta").empty(); }, 10s));
    }

    std::size_t Captures() const { return BmpFilesIn(shots_).size(); }

    // Long enough for two ticks and a capture that one of them might start.
    static void WaitTwoTicks() { std::this_thread::sleep_for(2500ms); }

    std::string shots_;
    std::optional<ChildProcess> program_;
};

TEST_F(WatcherEndToEndTest, NoCaptureWithoutAPress)
{
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Captures(), 0u);
    EXPECT_TRUE(program_->Running());
}

TEST_F(WatcherEndToEndTest, ATapGivesExactlyOneCapture)
{
    ASSERT_EQ(test::Run({"xdotool", "key", "Print"}), 0);

    ASSERT_TRUE(WaitUntil([&] { return Captures() == 1; }, 10s));
    // Neither the tap nor the capture's own synthesized press is seen again.
    WaitTwoTicks();
    EXPECT_EQ(Captures(), 1u);
}

TEST_F(WatcherEndToEndTest, HoldingTheKeyGivesFurtherCaptures)
{
    const auto pressed = Clock::now();
    ASSERT_EQ(test::Run({"xdotool", "keydown", "Print"}), 0);
    // About 4.5 s, held longer only if the machine is too slow for two captures in that time.
    const bool twoCaptures =
        WaitUntil([&] { return Clock::now() - pressed >= 4500ms && Captures() >= 2; }, 30s);
    test::Run({"xdotool", "keyup", "Print"});
    const double heldSeconds = std::chrono::duration<double>(Clock::now() - pressed).count();
    WaitTwoTicks();

    EXPECT_TRUE(twoCaptures) << Captures() << " captures";
    // At most one capture a tick while held, and one for a tick just after the release.
    EXPECT_LE(Captures(), static_cast<std::size_t>(std::floor(heldSeconds)) + 2) << heldSeconds << " s held";
}

}  // namespace
}  // namespace orvinta::test
