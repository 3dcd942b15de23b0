#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvinta::test {

// Changes to the X server's keyboard as other programs make them, on a connection of
// its own; the keyboard map is put back and the grabs end when this object goes.
class ServerKeyboard {
public:
    ServerKeyboard();
    ~ServerKeyboard();
    ServerKeyboard(const ServerKeyboard&) = delete;
    ServerKeyboard& operator=(const ServerKeyboard&) = delete;

    // The keycodes that carry the keysym at any level.
    std::vector<int> KeycodesOf(const std::string& keysym) const;
    // Gives a keycode this one keysym ("NoSymbol" leaves it without any).
    void Map(int keycode, const std::string& keysym);
    // Loads a whole new XKB keymap, as setxkbmap and xkbcomp do: the current one's
    // text as `edit` changes it.
    void LoadXkbKeymap(const std::function<std::string(std::string)>& edit);
    // A passive grab of the keysym's keys on the root window, as a desktop's hot key takes it.
    void Grab(const std::string& keysym);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvinta::test
