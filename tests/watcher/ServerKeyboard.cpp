/*
 * Changes the X server's keyboard for a test and puts it back afterwards. The constructor saves
 * the core mapping; Map, LoadXkbKeymap and Grab then alter the server, and the destructor undoes
 * their work. Changes are synchronised with the server before the methods return, because the
 * programs that press the keys use connections of their own.
 */
#include "tests/watcher/ServerKeyboard.h"

#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/Xvfb.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <stdexcept>

namespace orvinta::test {

// original is a flat table with perKeycode symbols for each keycode from first to last.
struct ServerKeyboard::State {
    Display* display = nullptr;
    int first = 0, last = 0, perKeycode = 0;
    std::vector<KeySym> original;
    TemporaryFolder folder;
    std::string originalXkb;  // the keymap file, once an XKB keymap was loaded
};

namespace {

KeySym SymbolOf(const std::string& name)
{
    // XStringToKeysym answers NoSymbol for unknown names too, so the real name is handled first
    // and the error check below stays unambiguous.
    if (name == "NoSymbol") return NoSymbol;
    const KeySym symbol = XStringToKeysym(name.c_str());
    if (symbol == NoSymbol) throw std::runtime_error("unknown keysym " + name);
    return symbol;
}

}  // namespace

ServerKeyboard::ServerKeyboard() : state_(std::make_unique<State>())
{
    state_->display = XOpenDisplay(nullptr);
    if (state_->display == nullptr) throw std::runtime_error("cannot open the display");
    XDisplayKeycodes(state_->display, &state_->first, &state_->last);
    // Both ends are included: keycodes 8 to 255 make 248 rows, and the symbols of keycode 10 start
    // at 2 * perKeycode.
    const int count = state_->last - state_->first + 1;
    KeySym* symbols =
        XGetKeyboardMapping(state_->display, static_cast<KeyCode>(state_->first), count, &state_->perKeycode);
    state_->original.assign(symbols, symbols + count * state_->perKeycode);
    XFree(symbols);
}

ServerKeyboard::~ServerKeyboard()
{
    // The XKB keymap goes back first because loading it replaces the whole map; the saved core
    // mapping is then written over it. Run waits for xkbcomp, which keeps this order.
    if (!state_->originalXkb.empty()) Run({"xkbcomp", "-w", "0", state_->originalXkb, std::getenv("DISPLAY")});
    XUngrabKey(state_->display, AnyKey, AnyModifier, DefaultRootWindow(state_->display));
    XChangeKeyboardMapping(state_->display, state_->first, state_->perKeycode, state_->original.data(),
                           state_->last - state_->first + 1);
    XSync(state_->display, False);
    XCloseDisplay(state_->display);
}

// Asks the server anew each time, so earlier changes are seen. The row width is kept in a local
// variable because it can differ from the saved one. Keycodes come back in ascending order, and an
// unused symbol gives an empty list.
std::vector<int> ServerKeyboard::KeycodesOf(const std::string& keysym) const
{
    const KeySym wanted = SymbolOf(keysym);
    int perKeycode = 0;
    const int count = state_->last - state_->first + 1;
    KeySym* symbols = XGetKeyboardMapping(state_->display, static_cast<KeyCode>(state_->first), count, &perKeycode);
    std::vector<int> keycodes;
    for (int index = 0; index < count; ++index)
        for (int level = 0; level < perKeycode; ++level)
            if (symbols[index * perKeycode + level] == wanted) {
                keycodes.push_back(state_->first + index);
                // A key with the symbol on several levels is listed once.
                break;
            }
    XFree(symbols);
    return keycodes;
}

void ServerKeyboard::Map(int keycode, const std::string& keysym)
{
    KeySym symbol = SymbolOf(keysym);
    XChangeKeyboardMapping(state_->display, keycode, 1, &symbol, 1);
    // Waits until the server has processed the change, so a program started next sees the new
    // mapping.
    XSync(state_->display, False);
}

void ServerKeyboard::LoadXkbKeymap(const std::function<std::string(std::string)>& edit)
{
    const std::string display = std::getenv("DISPLAY");
    const std::string current = Output({"xkbcomp", "-xkb", display, "-"});
    if (current.empty()) throw std::runtime_error("no XKB keymap");
    // Only the first load saves the keymap. Later calls edit the current one, but the destructor
    // still returns to the state before the first.
    if (state_->originalXkb.empty()) {
        state_->originalXkb = state_->folder.Path() + "/original.xkb";
        WriteFile(state_->originalXkb, current);
    }
    const std::string edited = state_->folder.Path() + "/edited.xkb";
    WriteFile(edited, edit(current));
    // The original is already on disk at this point, so the destructor restores it even after a
    // failed load.
    if (Run({"xkbcomp", "-w", "0", edited, display}) != 0) throw std::runtime_error("keymap not loaded");
}

// Takes every keycode that carries the symbol, with any modifiers held. The asynchronous modes
// keep the server from freezing keyboard and pointer events while a grab is active.
void ServerKeyboard::Grab(const std::string& keysym)
{
    for (int keycode : KeycodesOf(keysym))
        XGrabKey(state_->display, keycode, AnyModifier, DefaultRootWindow(state_->display), False, GrabModeAsync,
                 GrabModeAsync);
    XSync(state_->display, False);
}

}  // namespace orvinta::test
