// How long the wait after hiding a window lasts under openbox with each compositor:
// the median over repeated hides, from before the hide to the end of the wait.
// Run by hand: build/bench/orvinta_compositor_wait [--rounds N]
#include "platform/linux/WindowSync.h"
#include "tests/capture/CompositedDesktop.h"
#include "tests/support/Xvfb.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Compositor {
    const char* name;
    std::vector<std::string> command;
};

const Compositor kCompositors[] = {
    {"none", {}},
    {"picom --backend xrender", {"picom", "--backend", "xrender", "--no-vsync", "--config", "/dev/null"}},
    {"picom --backend xrender -cf",
     {"picom", "--backend", "xrender", "--no-vsync", "--config", "/dev/null", "--shadow", "--fading"}},
    {"picom --no-use-damage",
     {"picom", "--backend", "xrender", "--no-vsync", "--config", "/dev/null", "--no-use-damage"}},
    {"xcompmgr", {"xcompmgr"}},
    {"xcompmgr -cfF", {"xcompmgr", "-cfF"}},
};

// Long enough for any fade-in to end before the next hide.
void Settle()
{
    const auto until = Clock::now() + std::chrono::milliseconds(800);
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Measure(const Compositor& compositor, int rounds)
{
    orvinta::test::CompositedDesktop desktop;
    std::string why;
    if (!desktop.Start(compositor.command, why)) {
        std::printf("%-28s skipped: %s\n", compositor.name, why.c_str());
        return;
    }
    // Fixed in size as the main window is: xcompmgr -cfF fades such a window out when
    // openbox takes it down, and not a resizable one.
    QPushButton window(QStringLiteral("Capture Screen"));
    window.setFixedSize(300, 200);
    window.show();
    Settle();
    orvinta::WindowSync sync;
    std::vector<double> waits;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        sync.ExpectHidden(window);
        window.hide();
        sync.WaitUntilHiddenWindowsAreOffScreen();
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        window.show();
        Settle();
    }
    std::printf("%-28s median %6.1f ms  min %6.1f  max %6.1f  (%d hides)\n", compositor.name, Median(waits),
                *std::min_element(waits.begin(), waits.end()), *std::max_element(waits.begin(), waits.end()),
                rounds);
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0 && std::atoi(argv[2]) > 0) {
        rounds = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: orvinta_compositor_wait [--rounds N]\n");
        return 2;
    }
    orvinta::test::XvfbServer server(1024, 768);
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    std::printf("The wait after hiding a window under openbox, on Xvfb 1024x768:\n");
    for (const Compositor& compositor : kCompositors) Measure(compositor, rounds);
    return 0;
}
