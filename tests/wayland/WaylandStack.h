#pragma once

#include "tests/support/Process.h"
#include "tests/support/Xvfb.h"

#include <QRgb>

#include <memory>
#include <string>
#include <vector>

namespace orvinta::test {

// What answers on the session bus of a stack.
enum class SessionBus {
    WithPortals,       // the desktop portals, started by the bus on their first call
    WithoutServices,   // a bus on which nothing but the bus itself answers
    WithFailingPortal, // the portals, whose screenshot tool cannot be found
    Missing,           // no bus at the address the clients are given
};

// A private Wayland desktop: headless sway with XWayland, a session bus and pipewire,
// run as an unprivileged user (sway refuses root, and its XWayland then admits only that
// user's clients) with a runtime folder and home of its own. Everything that holds that
// runtime folder in its environment is stopped when this object goes.
class WaylandStack {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;
    static constexpr QRgb kBackground = 0xff3366cc;

    explicit WaylandStack(SessionBus bus);
    ~WaylandStack();
    WaylandStack(const WaylandStack&) = delete;
    WaylandStack& operator=(const WaylandStack&) = delete;

    // Why the stack cannot run on this machine; empty when it runs.
    const std::string& Unavailable() const { return unavailable_; }

    // A command as the stack's user would run it in the desktop's session.
    std::vector<std::string> InSession(const std::vector<std::string>& command) const;
    // A folder of the stack's user.
    std::string UserFolder(const std::string& name) const;
    // Gives a file the test wrote to the stack's user.
    void HandOver(const std::string& path) const;
    const std::string& Home() const { return home_; }
    // True while sway and its XWayland run.
    bool DesktopRunning() const;

private:
    std::vector<std::string> AsUser(const std::vector<std::string>& environment,
                                    const std::vector<std::string>& command) const;
    void Start(SessionBus bus);
    void StartBus(SessionBus bus);
    std::string WaitForSocket(const std::string& folder, const std::string& prefix) const;
    std::string XWaylandDisplay() const;
    std::vector<int> OurProcesses() const;
    std::string Log(const std::string& name) const;

    TemporaryFolder base_;
    std::string runtime_;
    std::string home_;
    std::string unavailable_;
    std::vector<std::string> desktop_;   // the variables of the desktop's processes
    std::vector<std::string> session_;   // and of its clients
    std::vector<std::unique_ptr<ChildProcess>> started_;
};

}  // namespace orvinta::test
