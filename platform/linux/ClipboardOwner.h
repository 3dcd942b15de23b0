#pragma once

#include "platform/linux/XDisplay.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QSocketNotifier;
union _XEvent;
typedef union _XEvent XEvent;

namespace orvinta {

// The process's CLIPBOARD selection, owned through a window on a connection of our own and
// served from the Qt event loop. It offers the picture as PNG and BMP (encoded when first
// asked for), large ones in increments, and at the application's quit hands it to a running
// clipboard manager. The routine that puts the screen on the clipboard and the clipboard
// operations share one.
class ClipboardOwner {
public:
    ClipboardOwner() = default;
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Takes the selection with this picture. Throws PlatformError when the server refuses.
    void Offer(const QImage& picture);
    // Leaves the selection without an owner, whoever held it.
    void Clear();
    // The picture last offered, when the clipboard still holds it: our own selection, or an
    // owner that took it over and serves the same pixels (a clipboard manager). Otherwise
    // (cleared, another picture or something else, an owner that dies or does not answer)
    // the empty picture. Another owner is asked once per offered picture, within a bound.
    QImage Read();
    // Gives the picture to the clipboard manager, if one runs, and serves it until the
    // manager has taken it; bounded.
    void HandOver();

private:
    // A transfer in increments to one requestor's property.
    struct Outgoing {
        unsigned long requestor;
        unsigned long property;
        unsigned long type;
        QByteArray bytes;
        qsizetype offset;
    };
    struct Atoms {
        unsigned long clipboard, targets, timestamp, multiple, incr, png, bmp, manager, saveTargets, incoming, stamp;
    };
    struct Reply {
        enum Kind { Data, Refused, NoAnswer } kind;
        QByteArray bytes;
    };
    using Clock = std::chrono::steady_clock;

    Display* Connection();
    void Disconnect();
    void Hold(const QImage& picture);
    void RequestStamp();
    unsigned long StampTime();
    unsigned long ServerTime();
    void Dispatch();
    void Handle(XEvent& event);
    void Serve(XEvent& event);
    bool Convert(unsigned long requestor, unsigned long target, unsigned long property);
    bool ConvertMultiple(unsigned long requestor, unsigned long property);
    void SendIncrementally(unsigned long requestor, unsigned long property, unsigned long type,
                           const QByteArray& bytes);
    void Continue(unsigned long window, unsigned long property);
    void Forget(unsigned long requestor);
    void StopWatchingWhenDone(unsigned long requestor);
    const QByteArray& Encoded(unsigned long target);

    // Serves every other event until `wanted` picks one, `abandon` says so or the deadline passes.
    bool WaitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& found, Clock::time_point deadline,
                 const std::function<bool()>& abandon = {});
    bool ServesOurPicture(unsigned long owner);
    Reply Fetch(unsigned long owner, unsigned long target, Clock::time_point deadline);
    std::optional<QByteArray> ReadProperty(Clock::time_point deadline, const std::function<bool()>& abandon);
    bool Holds(const QByteArray& file, const char* format) const;

    std::optional<XDisplay> display_{std::in_place};
    unsigned long window_ = 0;
    Atoms atoms_{};
    std::size_t chunk_ = 0;
    QPointer<QSocketNotifier> notifier_;

    QImage picture_;
    QByteArray png_;
    QByteArray bmp_;
    bool owned_ = false;
    unsigned long since_ = 0;  // of our last change of the selection
    std::optional<unsigned long> stamp_;  // a time that the last clear learnt
    // Set by the first wait for another owner on behalf of the picture.
    std::optional<Clock::time_point> foreignDeadline_;
    struct Verdict {
        unsigned long owner;
        bool ours;
    };
    std::optional<Verdict> verdict_;
    std::vector<Outgoing> outgoing_;
};

}  // namespace orvinta
