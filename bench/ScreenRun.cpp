/*
 * Runs the measurements for one screen size in this process. MeasureScreen starts the private
 * display, then Qt, then the platform, and gives them to ScreenBench, which drives the main form
 * through a timed copy of the platform. Captures and floors each write into a folder of their own,
 * which is removed once its file has been measured. Samples go to standard output as they are
 * taken and messages to standard error, so that the two do not mix. A last "run complete" sample
 * marks a run that got to its end.
 */
#include "bench/ScreenRun.h"

#include "bench/NoisyScreen.h"
#include "bench/ProcessMemory.h"
#include "bench/Results.h"
#include "bench/ScreenFloor.h"
#include "bench/StepLog.h"
#include "bench/TimedPlatform.h"
#include "main/SettingsKeys.h"
#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/Attempt.h"
#include "platform/LoadedForms.h"
#include "platform/linux/LinuxPlatform.h"
#include "preview/previewfrm.h"
#include "tests/support/Process.h"
#include "tests/support/Xvfb.h"

#include <QApplication>
#include <QWindow>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

namespace orvinta::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kOutside = "(outside platform calls)";

// Lets queued window events run out, so that no capture pays for the one before.
void Settle()
{
    // The full 150 ms pass even when the queue is empty, as the X server may still send events for
    // the last capture.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(150);
    while (Clock::now() < end) {
        // No event loop is running here, and without one processEvents leaves deferred deletions
        // in the queue, so they are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool WaitUntilExposed(QWidget& window)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The handle is null until the native window exists, so it is tested before it is used.
        if (window.windowHandle() != nullptr && window.windowHandle()->isExposed()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A store that cannot keep "Directory" would send every save to "/", the folder of an empty one.
bool StoresValues(SettingsStore& store, const QString& folder)
{
    return Attempt([&] { store.WriteSetting(kApplication, kSection, kDirectoryKey, folder); }) &&
           Attempt([&] {
               // A store that drops the value without throwing is caught here: the mismatch is
               // thrown so that Attempt reports a failure.
               if (store.ReadSetting(kApplication, kSection, kDirectoryKey) != folder) throw std::exception();
           });
}

std::size_t BmpFileBytes(const fs::path& folder)
{
    // Stays 0 when the folder holds no .bmp, which is how a failed save shows: the main form
    // reports nothing itself.
    std::size_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".bmp") bytes += entry.file_size();
    return bytes;
}

// One process's windows and platform, and the captures and floors it runs.
class ScreenBench {
public:
    // Members are built in the order of their declaration: the log before the platform that writes
    // to it, and both before the forms that use them.
    ScreenBench(Platform& real, const std::string& home, const std::string& display)
        : settings_(real.settings),
          timed_(real, log_),
          preview_(loadedForms_, timed_.Services()),
          options_(loadedForms_, timed_.Services()),
          main_(loadedForms_, timed_.Services(), preview_, options_),
          home_(home),
          floor_(display)
    {
    }

    bool Start()
    {
        Attempt([&] { timed_.Services().forms.ShowModeless(main_); });
        // The form is asked whether it is loaded before its window is used, since a failed
        // ShowModeless is swallowed above.
        const bool shown = main_.IsLoaded() && WaitUntilExposed(main_.Window());
        Settle();
        // Drops the steps logged while starting, so that they count for no capture.
        log_.Take();
        return shown;
    }

    // Takes all captures with the preview on, so both forms get a picture. Growth between "after
    // second" and "after last" is memory that repeated captures did not give back. The picture
    // size is only passed on for the report.
    void MeasureMemory(double pictureBytes, int captures)
    {
        Results::Emit(std::cout, "memory", "picture", pictureBytes);
        Results::Emit(std::cout, "memory", "captures", captures);
        Results::Emit(std::cout, "memory", "before", static_cast<double>(ResidentBytes()));
        for (int n = 1; n <= captures; ++n) {
            Capture(true);
            if (n == 1) Results::Emit(std::cout, "memory", "after first", static_cast<double>(ResidentBytes()));
            // From the second on, the memory of a dropped picture is kept for the next one.
            if (n == 2) Results::Emit(std::cout, "memory", "after second", static_cast<double>(ResidentBytes()));
        }
        Results::Emit(std::cout, "memory", "after last", static_cast<double>(ResidentBytes()));
        Results::Emit(std::cout, "memory", "peak", static_cast<double>(PeakResidentBytes()));
    }

    // Rounds of preview off, preview on and each way of the floor, so that a slow
    // spell of the machine weighs on all of them alike. The first round warms up and is not kept.
    // Under a compositor the captures are named after it and the floor is the same one.
    void MeasureTimes(int runs, const std::string& compositor = "")
    {
        Results::Emit(std::cout, "size", "bmp bytes", static_cast<double>(floor_.BmpBytes()));
        Results::EmitNote(std::cout, "floor way", floor_.FloorWay());
        const std::string suffix = compositor.empty() ? "" : " under " + compositor;
        // Runs one round more than asked: with 9 runs, rounds 0 to 9 are made and 1 to 9 kept.
        for (int round = 0; round <= runs; ++round) {
            const bool keep = round > 0;
            for (const bool preview : {false, true}) {
                const CaptureTiming timing = Capture(preview);
                if (!keep) continue;
                const std::string mode = std::string(preview ? "preview on" : "preview off") + suffix;
                Results::Emit(std::cout, "capture", mode, timing.total);
                // Written as 1 or 0 for each kept capture, so that failed saves can be counted
                // beside the times.
                Results::Emit(std::cout, "saved", mode, timing.savedBytes > 0 ? 1 : 0);
                if (timing.savedBytes > 0)
                    Results::Emit(std::cout, "size", "saved bytes", static_cast<double>(timing.savedBytes));
                double platform = 0;
                for (const Step& step : timing.steps) {
                    Results::Emit(std::cout, "steps " + mode, step.name, step.milliseconds);
                    platform += step.milliseconds;
                }
                // The log holds outermost calls only, so their sum counts no time twice. A capture
                // of 40 ms whose steps add up to 37 leaves 3 ms for the form's own work.
                Results::Emit(std::cout, "steps " + mode, kOutside, timing.total - platform);
            }
            // Each way in turn goes first, so that none always follows a capture's save.
            std::vector<std::string> ways = compositor.empty() ? floor_.Ways() : std::vector{floor_.FloorWay()};
            // With three ways A, B, C, round 0 runs A B C, round 1 B C A, round 2 C A B, and round
            // 3 starts over. The list is never empty, as "XGetImage" is offered on each server, so
            // the remainder is defined.
            std::rotate(ways.begin(), ways.begin() + round % static_cast<int>(ways.size()), ways.end());
            for (const std::string& way : ways) {
                const FloorTiming floor = Floor(way);
                if (!keep) continue;
                // The floor still runs, to keep the rounds alike, but its samples would mix with
                // those taken without a compositor under the same name.
                if (!compositor.empty()) continue;
                Results::Emit(std::cout, "floor " + way, "grab + write",
                              floor.grabMilliseconds + floor.writeMilliseconds);
                Results::Emit(std::cout, "floor " + way, "grab", floor.grabMilliseconds);
                Results::Emit(std::cout, "floor " + way, "write", floor.writeMilliseconds);
            }
        }
    }

private:
    struct CaptureTiming {
        double total;
        std::vector<Step> steps;
        std::size_t savedBytes;
    };

    // A fresh folder per run: two saves within one second would otherwise collide.
    fs::path NewFolder()
    {
        const fs::path folder = fs::path(home_) / ("run-" + std::to_string(++folders_));
        fs::create_directories(folder);
        return folder;
    }

    // Times one press of the button, from the call of its handler to its return, with the save
    // included. The handler is called directly, so no click event is part of the time.
    CaptureTiming Capture(bool preview)
    {
        const fs::path folder = NewFolder();
        // Written before the clock starts, since the form reads both settings again during each
        // capture.
        settings_.WriteSetting(kApplication, kSection, kDirectoryKey, QString::fromStdString(folder.string()));
        settings_.WriteSetting(kApplication, kSection, kPreviewKey, QString::number(preview ? 1 : 0));
        // The form's timer asks for the key state while events settle, and those calls are logged
        // too. They are dropped here so that the steps belong to this capture alone.
        log_.Take();
        const Clock::time_point start = Clock::now();
        main_.Command1_Click();
        const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // The total is fixed by now, so emptying the log and reading the folder cost the capture
        // nothing.
        CaptureTiming timing{total, log_.Take(), BmpFileBytes(folder)};
        // Without this the disk would fill: a 24-bit picture of 3840x2160 takes about 25 MB, so
        // 1000 captures would leave about 25 GB.
        fs::remove_all(folder);
        Settle();
        return timing;
    }

    // Treats a floor as Capture treats a capture, with a new folder before and a settled queue
    // after, so that the two start from like conditions.
    FloorTiming Floor(const std::string& way)
    {
        const fs::path folder = NewFolder();
        const FloorTiming timing = floor_.Measure(way, (folder / "floor.bmp").string());
        fs::remove_all(folder);
        Settle();
        return timing;
    }

    // The real store, not the timed one, so that the bench's own writes are not logged as steps.
    SettingsStore& settings_;
    StepLog log_;
    TimedPlatform timed_;
    LoadedForms loadedForms_{[] {}};
    previewfrm preview_;
    optionsfrm options_;
    mainfrm main_;
    std::string home_;
    ScreenFloor floor_;
    int folders_ = 0;
};

// xcompmgr on the bench's server, once it owns the compositing manager's selection.
std::unique_ptr<test::ChildProcess> StartCompositor(const std::string& display)
{
    auto compositor = std::make_unique<test::ChildProcess>(std::vector<std::string>{"xcompmgr"});
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return nullptr;
    // By the window manager conventions a compositing manager owns this selection for screen 0. An
    // owner, checked for up to five seconds, therefore means that compositing is on.
    const Atom selection = XInternAtom(connection, "_NET_WM_CM_S0", False);
    const bool owned = test::WaitUntil([&] { return XGetSelectionOwner(connection, selection) != 0; },
                                       std::chrono::seconds(5));
    XCloseDisplay(connection);
    if (owned) return compositor;
    std::cerr << "orvinta_bench: xcompmgr did not start; no captures under a compositor\n";
    return nullptr;
}

}  // namespace

int MeasureScreen(int runs, int captures)
{
    // Comes before QApplication, which needs a running X server to connect to.
    test::XTestEnvironment environment;
    PaintNoisyBackground(environment.Display());

    PrepareProcess();
    // QApplication keeps referring to argc and argv, so they are locals that outlive it.
    int argc = 1;
    char name[] = "orvinta_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvinta"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Stays 1 unless all measurements below are reached and finished.
    int status = 1;
    {
        // The inner block destroys the forms and the platform while the application still exists,
        // as widgets must not outlive it.
        LinuxPlatform real;
        ScreenBench bench(real.Services(), environment.Home(), environment.Display());
        // Tested before the form loads. The probe folder also stays stored, so the form's load
        // handler finds one and does not write its defaults.
        if (!StoresValues(real.Services().settings, QString::fromStdString(environment.Home() + "/probe")))
            std::cerr << "orvinta_bench: the settings store keeps no folder, so the saves would go elsewhere\n";
        else if (!bench.Start())
            std::cerr << "orvinta_bench: the main window did not come up\n";
        else {
            // Four bytes a pixel: 1920x1080 gives 8,294,400 bytes.
            bench.MeasureMemory(4.0 * environment.Width() * environment.Height(), captures);
            bench.MeasureTimes(runs);
            // The child is held until its rounds are done. If it did not start, they are left out
            // and the run still counts as complete.
            if (const auto compositor = StartCompositor(environment.Display())) bench.MeasureTimes(runs, "xcompmgr");
            // Must stay the last sample, since the parent process takes it as proof that the
            // output is whole.
            Results::Emit(std::cout, "run", "complete", 1);
            status = 0;
        }
    }
    // Deletions that were put off while the block closed are carried out before the application
    // goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

}  // namespace orvinta::bench
