// Reading the clipboard from another owner, serving our own requests meanwhile.
#include "platform/linux/ClipboardOwner.h"

#include <QBuffer>
#include <QImageReader>

#include <X11/Xlib.h>

namespace orvinta {

namespace {

// Reads a property in pieces and deletes it; false when it cannot be read.
bool TakeProperty(Display* display, Window window, Atom property, QByteArray& bytes, Atom& type)
{
    constexpr long kPiece = 1 << 22;  // in 32-bit units
    for (long offset = 0;; offset += kPiece) {
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, kPiece, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            return false;
        if (format == 8) bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        if (data != nullptr) XFree(data);
        if (after == 0 || format != 8) break;
    }
    XDeleteProperty(display, window, property);
    return true;
}

}  // namespace

ClipboardOwner::Reply ClipboardOwner::Fetch(unsigned long owner, unsigned long target, Clock::time_point deadline)
{
    Display* display = display_->Get();
    XDeleteProperty(display, window_, atoms_.incoming);
    XConvertSelection(display, atoms_.clipboard, target, atoms_.incoming, window_, CurrentTime);
    // An owner that died, or gave the clipboard away, will not answer.
    const auto ownerChanged = [&] { return XGetSelectionOwner(display, atoms_.clipboard) != owner; };
    XEvent event;
    const bool answered = WaitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                   e.xselection.selection == atoms_.clipboard && e.xselection.target == target;
        },
        event, deadline, ownerChanged);
    if (!answered) return {Reply::NoAnswer, {}};
    if (event.xselection.property == None) return {Reply::Refused, {}};
    std::optional<QByteArray> bytes = ReadProperty(deadline, ownerChanged);
    if (!bytes) return {Reply::NoAnswer, {}};
    return {Reply::Data, *bytes};
}

std::optional<QByteArray> ClipboardOwner::ReadProperty(Clock::time_point deadline,
                                                       const std::function<bool()>& abandon)
{
    Display* display = display_->Get();
    QByteArray bytes;
    Atom type = None;
    if (!TakeProperty(display, window_, atoms_.incoming, bytes, type)) return std::nullopt;
    if (type != atoms_.incr) return bytes;
    bytes.clear();
    for (;;) {
        XEvent event;
        const bool arrived = WaitFor(
            [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window_ &&
                       e.xproperty.atom == atoms_.incoming && e.xproperty.state == PropertyNewValue;
            },
            event, deadline, abandon);
        QByteArray piece;
        if (!arrived || !TakeProperty(display, window_, atoms_.incoming, piece, type)) return std::nullopt;
        if (piece.isEmpty()) return bytes;
        bytes.append(piece);
    }
}

// Decoding stops at the header when the size differs.
bool ClipboardOwner::Holds(const QByteArray& file, const char* format) const
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (reader.size() != picture_.size()) return false;
    const QImage image = reader.read();
    if (image.isNull()) return false;
    // In the held picture's own format where it has no alpha: a converted copy of it would
    // cost a whole picture more.
    const QImage::Format compared = picture_.hasAlphaChannel() ? QImage::Format_RGB32 : picture_.format();
    return image.convertToFormat(compared) == picture_.convertToFormat(compared);
}

}  // namespace orvinta
