/*
 * Builds a throwaway desktop out of real processes and reports a failure as text, so that tests
 * can skip. The constructor runs Start, which checks the tools, makes the folders, launches sway,
 * finds its sockets and display, and then hands over to StartBus for the bus and pipewire. Two
 * variable lists grow along the way: desktop_ for the desktop's own processes and session_ for its
 * clients, and AsUser turns either into a command line. The runtime folder's path in a process's
 * environment marks it as belonging to the stack, which is how the destructor and DesktopRunning
 * find processes they did not start themselves.
 */
#include "tests/wayland/WaylandStack.h"

#include "tests/e2e/Desktop.h"

#include <QColor>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orvinta::test {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The unprivileged user that a root test runs the stack as.
constexpr uid_t kNobody = 65534;

// With the constants as they are, the first line reads "output HEADLESS-1 mode 1280x800 position 0
// 0 bg #3366cc solid_color". Borders are off so that a window adds no pixels of its own around its
// contents.
std::string SwayConfig()
{
    return "output HEADLESS-1 mode " + std::to_string(WaylandStack::kWidth) + "x" +
           std::to_string(WaylandStack::kHeight) + " position 0 0 bg " +
           QColor(WaylandStack::kBackground).name().toStdString() + " solid_color\n"
           "xwayland enable\n"
           "default_border none\n";
}

// A session bus that offers no services: no service folders, every message allowed.
std::string BareBusConfig(const std::string& address)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>" +
           address +
           "</listen><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
           "</policy></busconfig>\n";
}

bool Root()
{
    return geteuid() == 0;
}

std::string Variable(const char* name, const std::string& fallback = "")
{
    // A variable that is set but empty comes back empty; the fallback is for an unset one.
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

// The program's full path, or empty where it is not installed.
std::string Installed(const std::string& program)
{
    // A name with a leading slash is checked as it stands, any other is looked up along PATH,
    // where the first match wins. The name must not be empty, since its first character is read.
    if (program.front() == '/') return access(program.c_str(), X_OK) == 0 ? program : "";
    std::istringstream folders(Variable("PATH", "/usr/bin:/bin"));
    for (std::string folder; std::getline(folders, folder, ':');)
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return folder + "/" + program;
    return "";
}

// Missing parents are created too, but only the last folder gets the mode and the new owner. Under
// root, a nested path therefore needs a call for each level, outermost first.
void MakeFolder(const std::string& path, fs::perms mode)
{
    fs::create_directories(path);
    fs::permissions(path, mode);
    if (Root() && chown(path.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown " + path + " failed");
}

// A command whose output goes to a log file; exec keeps the process id.
std::vector<std::string> Logged(const std::string& log, std::vector<std::string> command)
{
    // The shell takes the first word after its script as $0, here the log, and the rest as "$@",
    // here the command. The log is opened with the rights of whoever runs the shell.
    command.insert(command.begin(), {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1", log});
    return command;
}

std::vector<std::string> With(std::vector<std::string> variables, const std::vector<std::string>& more)
{
    // Additions go last because env applies assignments in order: a repeated name takes its later
    // value.
    variables.insert(variables.end(), more.begin(), more.end());
    return variables;
}

}  // namespace

WaylandStack::WaylandStack(SessionBus bus)
{
    // Catching here lets the constructor finish, so the destructor still runs and stops whatever
    // had started before the failure.
    try {
        Start(bus);
    } catch (const std::exception& error) {
        unavailable_ = error.what();
    }
}

WaylandStack::~WaylandStack()
{
    // The processes are listed afresh for each signal and each check. SIGKILL goes only to those
    // still there five seconds after SIGTERM.
    for (const int signal : {SIGTERM, SIGKILL}) {
        for (const int pid : OurProcesses()) kill(pid, signal);
        if (WaitUntil([&] { return OurProcesses().empty(); }, 5s)) break;
    }
}

void WaylandStack::Start(SessionBus bus)
{
    std::vector<std::string> needed = {"sway", "Xwayland"};
    if (Root()) needed.push_back("setpriv");
    if (bus != SessionBus::Missing) needed.push_back("dbus-daemon");
    if (bus == SessionBus::WithPortals || bus == SessionBus::WithFailingPortal)
        needed.insert(needed.end(), {"pipewire", "grim", "/usr/libexec/xdg-desktop-portal",
                                     "/usr/libexec/xdg-desktop-portal-wlr", "/usr/libexec/xdg-desktop-portal-gtk"});
    for (const std::string& program : needed)
        if (Installed(program).empty()) throw std::runtime_error(program + " is not installed");

    // The stack's user has to pass through this folder to reach its own two, and reads sway.conf
    // in it.
    fs::permissions(base_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    // Set before the first launch, since OurProcesses recognises the stack by this path.
    runtime_ = base_.Path() + "/run";
    home_ = base_.Path() + "/home";
    MakeFolder(runtime_, fs::perms::owner_all);
    MakeFolder(home_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec);

    desktop_ = {"PATH=" + Variable("PATH", "/usr/bin:/bin"), "HOME=" + home_, "XDG_RUNTIME_DIR=" + runtime_,
                "XDG_CONFIG_HOME=" + home_ + "/.config"};
    // AsUser starts from an empty environment, so sanitizer options reach the programs only if
    // copied here.
    for (const char* sanitizer : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (std::getenv(sanitizer) != nullptr) desktop_.push_back(std::string(sanitizer) + "=" + Variable(sanitizer));

    // The check runs as the stack's user, because root's own access would prove nothing about that
    // user's.
    for (const std::string& program : {ProgramPath(), std::string(ORVINTA_X_CLIENT)})
        if (Run(AsUser(desktop_, {"test", "-x", program})) != 0)
            throw std::runtime_error("the stack's user (uid " + std::to_string(Root() ? kNobody : geteuid()) +
                                     ") cannot run " + program +
                                     ": every folder above it must be readable and searchable by that user");
    if (bus == SessionBus::WithPortals &&
        Run(AsUser(desktop_, {"sh", "-c", "[ ! -e /tmp/out.png ] || [ -w /tmp/out.png ]"})) != 0)
        throw std::runtime_error("the portal's screenshot file /tmp/out.png belongs to another user");

    const std::string config = base_.Path() + "/sway.conf";
    WriteFile(config, SwayConfig());
    // These settings give sway a virtual output, let it start without input devices and draw in
    // software. They go to sway's command alone, not into desktop_.
    started_.push_back(std::make_unique<ChildProcess>(AsUser(
        With(desktop_, {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"}),
        Logged(Log("sway"), {"sway", "-c", config}))));
    // sway picks the socket's name itself, so it is discovered rather than assumed.
    const std::string wayland = WaitForSocket(runtime_, "wayland-");
    if (wayland.empty()) throw std::runtime_error("sway did not start: " + ReadFile(Log("sway")));
    const std::string display = XWaylandDisplay();
    if (display.empty()) throw std::runtime_error("sway set up no XWayland display: " + ReadFile(Log("sway")));

    // desktop_ must be complete before session_ copies it. DISPLAY goes to the clients only; the
    // bus, and the portals it starts, get the Wayland display without it.
    desktop_.insert(desktop_.end(), {"WAYLAND_DISPLAY=" + wayland, "XDG_CURRENT_DESKTOP=sway"});
    session_ = With(desktop_, {"DISPLAY=" + display, "XDG_SESSION_TYPE=wayland"});
    StartBus(bus);
}

void WaylandStack::StartBus(SessionBus bus)
{
    const std::string address = "unix:path=" + runtime_ + "/bus";
    if (bus == SessionBus::Missing) {
        // An explicit address where no socket is made; with the variable unset, a client library
        // might look for a bus in a default place.
        session_.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime_ + "/no-bus");
        return;
    }
    // The full path matters for the failing portal: its PATH below leads nowhere, and the shell
    // could not find the daemon by name.
    std::vector<std::string> daemon = {Installed("dbus-daemon"), "--nofork"};
    std::vector<std::string> environment = desktop_;
    if (bus == SessionBus::WithoutServices) {
        WriteFile(base_.Path() + "/bus.conf", BareBusConfig(address));
        daemon.push_back("--config-file=" + base_.Path() + "/bus.conf");
    } else {
        daemon.insert(daemon.end(), {"--session", "--address=" + address});
    }
    // The portals that the bus starts take its PATH, and run the screenshot tool through it.
    if (bus == SessionBus::WithFailingPortal) environment.push_back("PATH=" + runtime_ + "/nothing");
    started_.push_back(std::make_unique<ChildProcess>(AsUser(environment, Logged(Log("bus"), daemon))));
    if (WaitForSocket(runtime_, "bus").empty())
        throw std::runtime_error("the session bus did not start: " + ReadFile(Log("bus")));
    const std::string busVariable = "DBUS_SESSION_BUS_ADDRESS=" + address;
    // Published once the socket exists, so clients get an address that already has a listener.
    session_.push_back(busVariable);
    if (bus == SessionBus::WithoutServices) return;

    // xdg-desktop-portal-wlr exits at its start when no pipewire runs.
    started_.push_back(std::make_unique<ChildProcess>(
        AsUser(With(desktop_, {busVariable}), Logged(Log("pipewire"), {"pipewire"}))));
    if (WaitForSocket(runtime_, "pipewire-0").empty())
        throw std::runtime_error("pipewire did not start: " + ReadFile(Log("pipewire")));
}

std::vector<std::string> WaylandStack::AsUser(const std::vector<std::string>& environment,
                                              const std::vector<std::string>& command) const
{
    std::vector<std::string> full;
    // The user is switched first, while still root and with the test's PATH to find setpriv. The
    // ids must stay equal to kNobody, to which files are handed over.
    if (Root()) full = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    full.insert(full.end(), {"env", "-i"});
    full.insert(full.end(), environment.begin(), environment.end());
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

std::vector<std::string> WaylandStack::InSession(const std::vector<std::string>& command) const
{
    // This only builds the command line; the caller runs it. session_ is filled late in Start, so
    // the result is of use only when Unavailable() is empty.
    return AsUser(session_, command);
}

std::string WaylandStack::UserFolder(const std::string& name) const
{
    const std::string path = home_ + "/" + name;
    MakeFolder(path, fs::perms::owner_all);
    return path;
}

void WaylandStack::HandOver(const std::string& path) const
{
    // Without root the test and the stack share one user, so the file already has the right owner.
    if (Root() && chown(path.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown " + path + " failed");
}

std::string WaylandStack::WaitForSocket(const std::string& folder, const std::string& prefix) const
{
    std::string found;
    WaitUntil(
        [&] {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(folder, ignored)) {
                const std::string name = entry.path().filename().string();
                // The type check matters as well as the prefix: a lock file such as wayland-1.lock
                // lies beside the socket wayland-1. After ten seconds without a match the result
                // is empty.
                if (name.rfind(prefix, 0) == 0 && entry.is_socket(ignored)) found = name;
            }
            return !found.empty();
        },
        10s);
    return found;
}

// sway holds the X display it set up for XWayland: its lock file holds sway's process id.
std::string WaylandStack::XWaylandDisplay() const
{
    std::string display;
    WaitUntil(
        [&] {
            for (const int pid : OurProcesses()) {
                if (ReadFile("/proc/" + std::to_string(pid) + "/comm") != "sway\n") continue;
                std::error_code ignored;
                for (const auto& entry : fs::directory_iterator("/tmp", ignored)) {
                    const std::string name = entry.path().filename().string();
                    // The shortest name that fits is ".X0-lock", 8 characters. Dropping the 2 in
                    // front and the 5 behind leaves size - 7, so ".X12-lock" gives ":12".
                    if (name.rfind(".X", 0) != 0 || name.size() < 8 || name.substr(name.size() - 5) != "-lock") continue;
                    // atoi skips the blanks that pad the process id in an X lock file.
                    if (std::atoi(ReadFile(entry.path().string()).c_str()) == pid)
                        display = ":" + name.substr(2, name.size() - 7);
                }
            }
            return !display.empty();
        },
        10s);
    return display;
}

// Every process, however it was started, that runs with our runtime folder.
std::vector<int> WaylandStack::OurProcesses() const
{
    std::vector<int> pids;
    // Before Start has set the folder, the text sought would be a bare "XDG_RUNTIME_DIR=", which
    // could match a stranger's process, and the destructor would kill it.
    if (runtime_.empty()) return pids;
    const std::string ours = "XDG_RUNTIME_DIR=" + runtime_;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environment = ReadFile(entry.path().string() + "/environ");
        std::istringstream variables(environment);
        // The entries in environ end in NUL bytes. Comparing a whole entry keeps a longer path
        // with the same beginning from matching.
        for (std::string variable; std::getline(variables, variable, '\0');)
            if (variable == ours) pids.push_back(std::stoi(name));
    }
    return pids;
}

bool WaylandStack::DesktopRunning() const
{
    bool sway = false;
    bool xwayland = false;
    for (const int pid : OurProcesses()) {
        // The kernel ends comm with a newline, hence the newline in the names compared.
        const std::string command = ReadFile("/proc/" + std::to_string(pid) + "/comm");
        sway = sway || command == "sway\n";
        xwayland = xwayland || command == "Xwayland\n";
    }
    return sway && xwayland;
}

std::string WaylandStack::Log(const std::string& name) const
{
    // The logs lie in home_ because the stack's user, who writes them, owns that folder.
    return home_ + "/" + name + ".log";
}

}  // namespace orvinta::test
