#pragma once

#include <string>
#include <sys/types.h>

namespace orvinta::test {

// A private X server for one test process, stopped when this object goes. Its root
// has the given depth; visualClass (an X visual class such as PseudoColor) chooses
// the default visual where the depth offers several, -1 leaves it to the server.
class XvfbServer {
public:
    XvfbServer(int width, int height, int dpi = 96, int depth = 24, int visualClass = -1);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", ready for clients.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The test environment of a process that talks to X: a private Xvfb of the size and
// DPI that ORVINTA_TEST_SCREEN ("WxH" or "WxHxDEPTH", default 1024x768x24) and
// ORVINTA_TEST_DPI (default 96) give, DISPLAY pointing at it, and HOME and XDG_CONFIG_HOME in a
// temporary folder. Create it before the QApplication.
class XTestEnvironment {
public:
    XTestEnvironment();

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Dpi() const { return dpi_; }
    const std::string& Home() const { return home_.Path(); }
    const std::string& Display() const { return server_.Display(); }

private:
    struct Size {
        int width, height, dpi, depth;
    };
    static Size FromEnvironment();
    XTestEnvironment(Size size);

    int width_, height_, dpi_;
    TemporaryFolder home_;
    XvfbServer server_;
};

}  // namespace orvinta::test
