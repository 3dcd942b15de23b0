#pragma once

#include "tests/support/Process.h"

#include <QImage>
#include <QRect>

#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace orvinta::test {

// openbox and, where a command is given, a compositing manager on the test's X
// server, each started privately and stopped with this object. The root shows the
// test desktop's pattern, also where a compositor paints it from the root pixmap
// that desktop programs publish.
class CompositedDesktop {
public:
    CompositedDesktop();
    ~CompositedDesktop();
    CompositedDesktop(const CompositedDesktop&) = delete;
    CompositedDesktop& operator=(const CompositedDesktop&) = delete;

    // False, with the reason, when a program is missing or did not come up.
    bool Start(const std::vector<std::string>& compositor, std::string& why);

    // The screen's colours over a rectangle, as a grab of the root shows them now.
    QImage Screen(const QRect& rect);

private:
    void PublishRootPixmap();
    bool WindowManagerFramesNewWindows();
    bool CompositorRuns();

    Display* display_;
    unsigned long rootPixmap_ = 0;
    std::optional<ChildProcess> windowManager_;
    std::optional<ChildProcess> compositor_;
};

}  // namespace orvinta::test
