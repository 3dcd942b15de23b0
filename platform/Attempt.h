#pragma once

namespace orvinta {

// Runs one action; a failure ends that action quietly and the caller goes on.
// Used for every step that may be skipped and at the edge of every event handler,
// so that no failure ever escapes into the event loop.
template <class Action>
bool Attempt(Action&& action) noexcept
{
    try {
        action();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace orvinta
