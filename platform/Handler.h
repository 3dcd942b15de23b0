#pragma once

#include "platform/Attempt.h"

#include <QObject>

namespace orvinta {

// Connects an event of a control to a handler. A failure that the handler does
// not handle itself ends the handler there; the event loop never sees it.
template <class Sender, class Signal, class Handler>
void OnEvent(Sender* sender, Signal signal, Handler handler)
{
    QObject::connect(sender, signal, sender, [handler] { Attempt(handler); });
}

}  // namespace orvinta
