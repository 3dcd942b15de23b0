#include "platform/linux/PrintKeyState.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <bitset>
#include <set>
#include <utility>

namespace orvinta {

namespace {

// The high bit, as Windows marks a key that is down.
constexpr std::int16_t kDown = static_cast<std::int16_t>(0x8000);

}  // namespace

class PrintKeyState::RawKeyboard {
public:
    // Nothing when there is no display or it lacks XInput2.
    static std::unique_ptr<RawKeyboard> Open()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return nullptr;
        int opcode = 0;
        if (!SelectRawKeyEvents(display, opcode)) {
            XCloseDisplay(display);
            return nullptr;
        }
        return std::unique_ptr<RawKeyboard>(new RawKeyboard(display, opcode));
    }

    ~RawKeyboard() { XCloseDisplay(display_); }
    RawKeyboard(const RawKeyboard&) = delete;
    RawKeyboard& operator=(const RawKeyboard&) = delete;

    // Takes every event that has arrived, without waiting for more; true when a
    // Print key went down among them.
    bool Drain()
    {
        bool pressed = false;
        while (XPending(display_) > 0) {
            XkbEvent event;
            XNextEvent(display_, &event.core);
            if (IsKeyboardMapChange(event)) {
                LookUpPrintKeys();
                continue;
            }
            XGenericEventCookie& cookie = event.core.xcookie;
            if (cookie.type != GenericEvent || cookie.extension != opcode_) continue;
            if (!XGetEventData(display_, &cookie)) continue;
            pressed = Apply(cookie.evtype, *static_cast<const XIRawEvent*>(cookie.data)) || pressed;
            XFreeEventData(display_, &cookie);
        }
        return pressed;
    }

    bool AnyDown() const { return !down_.empty(); }

private:
    RawKeyboard(Display* display, int opcode) : display_(display), opcode_(opcode)
    {
        SelectMapChanges();
        LookUpPrintKeys();
    }

    // Only clients of version 2.1 and later get raw events while another client
    // grabs the keyboard, as a desktop's own Print hot key does once pressed; under
    // 2.0 the release would be lost and the key would look held for ever.
    static bool SelectRawKeyEvents(Display* display, int& opcode)
    {
        int firstEvent = 0, firstError = 0;
        if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) return false;
        int major = 2, minor = 2;
        if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
            return false;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
        XFlush(display);
        return true;
    }

    // An XKB server tells a client of map changes (setxkbmap, xmodmap) only when it
    // asks; a server without XKB sends MappingNotify to everyone.
    void SelectMapChanges()
    {
        int opcode = 0, firstError = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(display_, &opcode, &xkbEvent_, &firstError, &major, &minor)) {
            xkbEvent_ = -1;
            return;
        }
        XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask, XkbKeySymsMask);
        XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbNewKeyboardNotify, XkbNKN_KeycodesMask,
                              XkbNKN_KeycodesMask);
    }

    bool IsKeyboardMapChange(const XkbEvent& event) const
    {
        if (event.core.type == MappingNotify) return event.core.xmapping.request == MappingKeyboard;
        return event.core.type == xkbEvent_ &&
               (event.any.xkb_type == XkbMapNotify || event.any.xkb_type == XkbNewKeyboardNotify);
    }

    // True when the event was a press of a Print key.
    bool Apply(int type, const XIRawEvent& raw)
    {
        const std::pair<int, int> key{raw.sourceid, raw.detail};
        if (type == XI_RawKeyRelease) {
            // Also after a remap while the key was down, or it would stay down for ever.
            down_.erase(key);
            return false;
        }
        if (type != XI_RawKeyPress || raw.detail < 0 || raw.detail >= kKeycodes || !printKeys_.test(raw.detail))
            return false;
        down_.insert(key);
        return true;
    }

    // Every keycode that carries Print at any level counts.
    void LookUpPrintKeys()
    {
        printKeys_.reset();
        int first = 0, last = 0, perKeycode = 0;
        XDisplayKeycodes(display_, &first, &last);
        KeySym* symbols = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
        if (symbols == nullptr) return;
        for (int code = first; code <= last && code < kKeycodes; ++code)
            for (int level = 0; level < perKeycode; ++level)
                if (symbols[(code - first) * perKeycode + level] == XK_Print) printKeys_.set(code);
        XFree(symbols);
    }

    static constexpr int kKeycodes = 256;

    Display* display_;
    int opcode_;
    int xkbEvent_ = -1;
    std::bitset<kKeycodes> printKeys_;
    std::set<std::pair<int, int>> down_;  // source device, keycode
};

PrintKeyState::PrintKeyState() : keyboard_(RawKeyboard::Open()) {}

PrintKeyState::~PrintKeyState() = default;

std::int16_t PrintKeyState::Read()
{
    if (!keyboard_) return 0;
    const bool pressed = keyboard_->Drain();
    return pressed || keyboard_->AnyDown() ? kDown : 0;
}

}  // namespace orvinta
