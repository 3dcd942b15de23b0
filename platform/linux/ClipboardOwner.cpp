#include "platform/linux/ClipboardOwner.h"

#include "platform/Attempt.h"
#include "platform/PlatformError.h"
#include "platform/linux/BmpFile.h"
#include "platform/linux/PngEncoding.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <poll.h>
#include <span>
#include <utility>

namespace orvinta {

namespace {

using namespace std::chrono_literals;

// All waits for other owners on behalf of one picture together: the capture cycle keeps
// its window hidden while it reads.
constexpr auto kForeignWait = 1s;
constexpr auto kHandOverLimit = 5s;
// At most this much per request; more goes in increments.
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

// Runs the owner's pending events when a call ends, so that a request that a round trip
// read into Xlib's queue does not wait for the socket to stir again.
class DispatchAtEnd {
public:
    explicit DispatchAtEnd(std::function<void()> dispatch) : dispatch_(std::move(dispatch)) {}
    ~DispatchAtEnd() { Attempt(dispatch_); }

private:
    std::function<void()> dispatch_;
};

QByteArray BmpBytes(const QImage& picture)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(picture.width()) * picture.height() * 3 + 1024);
    WriteBmp(picture, [&](const iovec* pieces, int count) {
        for (const iovec& piece : std::span(pieces, static_cast<std::size_t>(count)))
            bytes.append(static_cast<const char*>(piece.iov_base), static_cast<qsizetype>(piece.iov_len));
    });
    return bytes;
}

}  // namespace

ClipboardOwner::~ClipboardOwner()
{
    Disconnect();
}

Display* ClipboardOwner::Connection()
{
    Display* display = display_->Get();
    if (window_ != 0) return display;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWEventMask, &attributes);
    std::array<const char*, 11> names = {"CLIPBOARD", "TARGETS",           "TIMESTAMP",    "MULTIPLE",
                                         "INCR",      "image/png",         "image/bmp",    "CLIPBOARD_MANAGER",
                                         "SAVE_TARGETS", "ORVINTA_INCOMING", "ORVINTA_STAMP"};
    std::array<Atom, 11> atoms{};
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, atoms.data());
    atoms_ = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5],
              atoms[6], atoms[7], atoms[8], atoms[9], atoms[10]};
    long largest = XExtendedMaxRequestSize(display);
    if (largest == 0) largest = XMaxRequestSize(display);
    chunk_ = std::min(static_cast<std::size_t>(largest), kLargestChunk);  // a quarter of the request's bytes

    if (QCoreApplication* application = QCoreApplication::instance()) {
        notifier_ = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, application);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                         [this] { Attempt([this] { Dispatch(); }); });
        QObject::connect(application, &QCoreApplication::aboutToQuit, notifier_,
                         [this] { Attempt([this] { HandOver(); }); });
        // The X server may go soon after the application (a test's private one does), and
        // the connection must not outlive it into the static destructors.
        QObject::connect(application, &QObject::destroyed, notifier_, [this] { Disconnect(); });
    }
    return display;
}

namespace {

Bool IsStamp(Display*, XEvent* event, XPointer argument)
{
    const auto* expected = reinterpret_cast<const std::pair<Window, Atom>*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == expected->first &&
           event->xproperty.atom == expected->second;
}

}  // namespace

// The ICCCM wants real times on selection changes: a zero-length append to a property of
// our own window, and the time of its PropertyNotify.
void ClipboardOwner::RequestStamp()
{
    XChangeProperty(Connection(), window_, atoms_.stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
}

// Nothing may take events from the queue between the request and this.
unsigned long ClipboardOwner::StampTime()
{
    std::pair<Window, Atom> expected{window_, atoms_.stamp};
    XEvent event;
    XIfEvent(Connection(), &event, &IsStamp, reinterpret_cast<XPointer>(&expected));
    return event.xproperty.time;
}

unsigned long ClipboardOwner::ServerTime()
{
    RequestStamp();
    return StampTime();
}

void ClipboardOwner::Disconnect()
{
    delete notifier_.data();
    outgoing_.clear();
    Hold(QImage());
    owned_ = false;
    since_ = 0;
    stamp_.reset();
    window_ = 0;
    display_.emplace();
}

// A new picture starts with no encodings and a fresh allowance of waiting for other owners.
void ClipboardOwner::Hold(const QImage& picture)
{
    picture_ = picture;
    png_.clear();
    bmp_.clear();
    foreignDeadline_.reset();
    verdict_.reset();
}

void ClipboardOwner::Offer(const QImage& picture)
{
    if (picture.isNull()) throw PlatformError("no picture for the clipboard");
    Display* display = Connection();
    DispatchAtEnd dispatch([this] { Dispatch(); });
    Hold(picture);
    // The time that the last clear learnt serves unless another owner came since: then a
    // time of now takes the clipboard, as it would have at once.
    std::optional<unsigned long> learnt = std::exchange(stamp_, std::nullopt);
    for (;;) {
        since_ = learnt ? *learnt : ServerTime();
        XSetSelectionOwner(display, atoms_.clipboard, window_, since_);
        owned_ = XGetSelectionOwner(display, atoms_.clipboard) == window_;
        if (owned_) return;
        if (!learnt) break;
        learnt.reset();
    }
    Hold(QImage());
    throw PlatformError("the X server did not give us the clipboard");
}

// The time of our own last change serves while no other client has changed the selection
// since, so one round trip clears it and shows it cleared. The stamp sent first comes back
// with that round trip: the time for a second try, and for the next offer.
void ClipboardOwner::Clear()
{
    Display* display = Connection();
    DispatchAtEnd dispatch([this] { Dispatch(); });
    Hold(QImage());
    owned_ = false;
    RequestStamp();
    bool cleared = false;
    if (since_ != 0) {
        XSetSelectionOwner(display, atoms_.clipboard, None, since_);
        cleared = XGetSelectionOwner(display, atoms_.clipboard) == None;
    }
    const unsigned long now = StampTime();
    if (!cleared) {
        since_ = now;
        XSetSelectionOwner(display, atoms_.clipboard, None, since_);
        XSync(display, False);
    }
    stamp_ = now;
}

QImage ClipboardOwner::Read()
{
    if (window_ == 0) return {};
    Display* display = Connection();
    DispatchAtEnd dispatch([this] { Dispatch(); });
    Dispatch();
    if (picture_.isNull()) return {};
    const Window owner = XGetSelectionOwner(display, atoms_.clipboard);
    if (owner == window_) return picture_;
    if (owner == None) return {};
    // The same owner is not asked twice about one picture: a hostile one would cost each read.
    if (!verdict_ || verdict_->owner != owner) verdict_ = Verdict{owner, ServesOurPicture(owner)};
    return verdict_->ours ? picture_ : QImage();
}

bool ClipboardOwner::ServesOurPicture(unsigned long owner)
{
    if (!foreignDeadline_) foreignDeadline_ = Clock::now() + kForeignWait;
    for (const auto& [target, format] : {std::pair{atoms_.png, "PNG"}, std::pair{atoms_.bmp, "BMP"}}) {
        const Reply reply = Fetch(owner, target, *foreignDeadline_);
        if (reply.kind == Reply::Refused) continue;
        return reply.kind == Reply::Data && Holds(reply.bytes, format);
    }
    return false;
}

void ClipboardOwner::HandOver()
{
    if (window_ == 0) return;
    Display* display = Connection();
    Dispatch();
    if (!owned_ || picture_.isNull() || XGetSelectionOwner(display, atoms_.clipboard) != window_) return;
    if (XGetSelectionOwner(display, atoms_.manager) == None) return;
    // Transfers that an earlier requestor left unfinished would hold up the wait below.
    while (!outgoing_.empty()) Forget(outgoing_.front().requestor);
    std::array<long, 2> saved = {static_cast<long>(atoms_.png), static_cast<long>(atoms_.bmp)};
    XChangeProperty(display, window_, atoms_.incoming, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(saved.data()), static_cast<int>(saved.size()));
    XConvertSelection(display, atoms_.manager, atoms_.saveTargets, atoms_.incoming, window_, ServerTime());
    const Clock::time_point deadline = Clock::now() + kHandOverLimit;
    XEvent event;
    WaitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                   e.xselection.selection == atoms_.manager;
        },
        event, deadline);
    // A manager that answered before its last increment arrived still gets the rest.
    WaitFor([](const XEvent&) { return false; }, event, deadline, [this] { return outgoing_.empty(); });
}

void ClipboardOwner::Dispatch()
{
    if (window_ == 0) return;
    Display* display = display_->Get();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        Handle(event);
    }
}

bool ClipboardOwner::WaitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& found,
                             Clock::time_point deadline, const std::function<bool()>& abandon)
{
    Display* display = display_->Get();
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &found);
            if (wanted(found)) return true;
            Handle(found);
        }
        if (abandon && abandon()) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd socket{ConnectionNumber(display), POLLIN, 0};
        poll(&socket, 1, static_cast<int>(std::min<long long>(left, 20)));
    }
}

void ClipboardOwner::Handle(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        Serve(event);
        break;
    case SelectionClear:
        if (event.xselectionclear.window == window_ && event.xselectionclear.selection == atoms_.clipboard)
            owned_ = false;
        break;
    case PropertyNotify:
        if (event.xproperty.state == PropertyDelete && event.xproperty.window != window_)
            Continue(event.xproperty.window, event.xproperty.atom);
        break;
    default:
        break;
    }
}

void ClipboardOwner::Serve(XEvent& event)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    Display* display = display_->Get();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Clients of the old convention name no property: the target names it then.
    const Atom property = request.property != None ? request.property : request.target;
    const bool ours =
        request.selection == atoms_.clipboard && request.owner == window_ && owned_ && !picture_.isNull();
    XErrorTrap trap(display);
    if (ours) {
        const bool converted = request.target == atoms_.multiple
                                   ? request.property != None && ConvertMultiple(request.requestor, request.property)
                                   : Convert(request.requestor, request.target, property);
        if (converted) reply.property = property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    if (trap.Failed()) Forget(request.requestor);
}

bool ClipboardOwner::Convert(unsigned long requestor, unsigned long target, unsigned long property)
{
    Display* display = display_->Get();
    if (property == None) return false;
    if (target == atoms_.targets) {
        std::array<long, 5> list = {static_cast<long>(atoms_.targets), static_cast<long>(atoms_.timestamp),
                                    static_cast<long>(atoms_.multiple), static_cast<long>(atoms_.png),
                                    static_cast<long>(atoms_.bmp)};
        XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
        return true;
    }
    if (target == atoms_.timestamp) {
        long time = static_cast<long>(since_);
        XChangeProperty(display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&time), 1);
        return true;
    }
    if (target != atoms_.png && target != atoms_.bmp) return false;
    QByteArray bytes;
    if (!Attempt([&] { bytes = Encoded(target); })) return false;
    if (static_cast<std::size_t>(bytes.size()) > chunk_) {
        SendIncrementally(requestor, property, target, bytes);
    } else {
        XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()));
    }
    return true;
}

// The requestor lists (target, property) pairs; a pair that cannot be converted gets None as its target.
bool ClipboardOwner::ConvertMultiple(unsigned long requestor, unsigned long property)
{
    Display* display = display_->Get();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, requestor, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    std::vector<long> pairs;
    if (format == 32) pairs.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + (count & ~1ul));
    if (data != nullptr) XFree(data);
    if (pairs.empty()) return false;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const auto target = static_cast<unsigned long>(pairs[i]);
        if (target == atoms_.multiple || !Convert(requestor, target, static_cast<unsigned long>(pairs[i + 1])))
            pairs[i] = None;
    }
    XChangeProperty(display, requestor, property, type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    return true;
}

void ClipboardOwner::SendIncrementally(unsigned long requestor, unsigned long property, unsigned long type,
                                       const QByteArray& bytes)
{
    Display* display = display_->Get();
    // Watch the requestor before the announcement, or its first deletion may come too soon.
    XSelectInput(display, requestor, PropertyChangeMask);
    long size = static_cast<long>(bytes.size());
    XChangeProperty(display, requestor, property, atoms_.incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    std::erase_if(outgoing_, [&](const Outgoing& o) { return o.requestor == requestor && o.property == property; });
    outgoing_.push_back({requestor, property, type, bytes, 0});
}

// The requestor deleted a property: the next piece of a transfer in increments, the
// empty one last.
void ClipboardOwner::Continue(unsigned long window, unsigned long property)
{
    const auto transfer = std::find_if(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) {
        return o.requestor == window && o.property == property;
    });
    if (transfer == outgoing_.end()) return;
    Display* display = display_->Get();
    XErrorTrap trap(display);
    const qsizetype size = std::min(static_cast<qsizetype>(chunk_), transfer->bytes.size() - transfer->offset);
    XChangeProperty(display, window, property, transfer->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer->bytes.constData() + transfer->offset),
                    static_cast<int>(size));
    transfer->offset += size;
    if (trap.Failed()) {
        Forget(window);
    } else if (size == 0) {
        outgoing_.erase(transfer);
        StopWatchingWhenDone(window);
    }
}

// Drops the transfers to a requestor that is gone or no longer waited for.
void ClipboardOwner::Forget(unsigned long requestor)
{
    std::erase_if(outgoing_, [&](const Outgoing& o) { return o.requestor == requestor; });
    StopWatchingWhenDone(requestor);
}

void ClipboardOwner::StopWatchingWhenDone(unsigned long requestor)
{
    if (std::any_of(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) { return o.requestor == requestor; }))
        return;
    Display* display = display_->Get();
    XErrorTrap trap(display);
    XSelectInput(display, requestor, NoEventMask);
}

const QByteArray& ClipboardOwner::Encoded(unsigned long target)
{
    QByteArray& cached = target == atoms_.png ? png_ : bmp_;
    if (cached.isEmpty()) cached = target == atoms_.png ? EncodePng(picture_) : BmpBytes(picture_);
    return cached;
}

}  // namespace orvinta
