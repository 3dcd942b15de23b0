/*
 * Gives a test process its own X server, home folder and environment variables. XvfbServer starts
 * Xvfb, learns the display number through a pipe and sets the DPI resource before its constructor
 * returns. XTestEnvironment puts that server together with a TemporaryFolder and points the
 * process's environment at both, so Qt and any child programs started later inherit them.
 */
#include "tests/support/Xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace orvinta::test {

namespace {

// Qt takes the logical DPI from the Xft.dpi resource on the root window.
void SetXftDpi(const std::string& display, int dpi)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) throw std::runtime_error("cannot open " + display);
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    // Replaces the whole resource property, so Xft.dpi becomes its only entry.
    XChangeProperty(connection, DefaultRootWindow(connection), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(connection, False);
    XCloseDisplay(connection);
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, int dpi, int depth, int visualClass)
{
    // With -displayfd the server picks a free display number itself and writes it to this pipe
    // once it is ready.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(fds[0]);
        // The argument list stores bare pointers, so these strings must live until execvp.
        const std::string fd = std::to_string(fds[1]);
        const std::string screen =
            std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        const std::string dpiText = std::to_string(dpi);
        const std::string visualText = std::to_string(visualClass);
        // Without -noreset the server would reset when its last client leaves. SetXftDpi is such a
        // client, and its property would be lost as it disconnects.
        std::vector<const char*> arguments = {"Xvfb",  "-displayfd",    fd.c_str(), "-screen", "0", screen.c_str(),
                                              "-dpi",  dpiText.c_str(), "-nolisten", "tcp",     "-noreset"};
        if (visualClass >= 0) arguments.insert(arguments.end(), {"-cc", visualText.c_str()});
        arguments.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    // With the parent's copy closed, a server that dies early ends the read loop instead of
    // hanging it.
    close(fds[1]);
    std::string number;
    char c;
    ssize_t n;
    // Reads up to the newline and retries when a signal interrupts; "57\n" becomes display ":57".
    while ((n = read(fds[0], &c, 1)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0 && c == '\n') break;
        if (n > 0) number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
    SetXftDpi(display_, dpi);
}

XvfbServer::~XvfbServer()
{
    // A pid of -1 passed to kill would address every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvinta-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // The iterator enters a folder only when it advances, after the loop body has given the owner
    // full rights, so locked folders can be entered and emptied too.
    std::error_code ignored;
    // Tests may leave read-only folders behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        if (entry.is_directory(ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

XTestEnvironment::Size XTestEnvironment::FromEnvironment()
{
    Size size{1024, 768, 96, 24};
    // "800x600" fills two fields and leaves the depth at 24; "800x600x8" sets all three.
    if (const char* screen = std::getenv("ORVINTA_TEST_SCREEN"))
        std::sscanf(screen, "%dx%dx%d", &size.width, &size.height, &size.depth);
    if (const char* dpi = std::getenv("ORVINTA_TEST_DPI")) size.dpi = std::atoi(dpi);
    return size;
}

XTestEnvironment::XTestEnvironment() : XTestEnvironment(FromEnvironment()) {}

// home_ is declared before server_, so the server is stopped before the folder is removed.
XTestEnvironment::XTestEnvironment(Size size)
    : width_(size.width), height_(size.height), dpi_(size.dpi), server_(size.width, size.height, size.dpi, size.depth)
{
    setenv("DISPLAY", server_.Display().c_str(), 1);
    setenv("HOME", home_.Path().c_str(), 1);
    const std::string config = home_.Path() + "/.config";
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string runtime = home_.Path() + "/runtime";
    std::filesystem::create_directories(runtime);
    // The XDG rules want a runtime folder that only its owner can access.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Keeps toolkits from choosing a surrounding Wayland session over the private X server.
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace orvinta::test
