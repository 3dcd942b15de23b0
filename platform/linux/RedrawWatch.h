#pragma once

#include <QList>
#include <QRect>

#include <chrono>

typedef struct _XDisplay Display;

namespace orvinta {

// Tells when a compositing manager has finished redrawing the place that top-level
// windows left, fades and shadows included. The Damage extension reports every
// drawing on the root window's pixels, and a compositor draws there or on its
// overlay window, which shares them; the windows' own drawing goes to pixmaps of
// their own and is not reported.
class RedrawWatch {
public:
    // Starts watching on a connection that nothing else reads events from; throws
    // PlatformError where the server has no Damage extension.
    explicit RedrawWatch(Display* display);
    ~RedrawWatch();
    RedrawWatch(const RedrawWatch&) = delete;
    RedrawWatch& operator=(const RedrawWatch&) = delete;

    // Follows a child of the root that is about to be unmapped; one not on the
    // screen now is not waited for.
    void Follow(unsigned long topLevel);
    // Waits no longer for a window, which will not leave the screen after all.
    void Forget(unsigned long topLevel);

    // Returns once every followed window is unmapped and, after that, the compositor
    // has drawn over their place and then left it alone for a while; or at the deadline.
    void WaitUntilRedrawn(std::chrono::steady_clock::time_point deadline);

private:
    struct Followed {
        unsigned long window;
        QRect place;  // on the root, with room for a shadow
        bool unmapped;
    };

    bool AllUnmapped() const;
    // Handles one queued event; true when it was the compositor drawing over a left place.
    bool RedrawsAPlaceLeft();

    Display* display_;
    int damageEventBase_ = 0;
    unsigned long damage_ = 0;
    QList<Followed> followed_;
};

}  // namespace orvinta
