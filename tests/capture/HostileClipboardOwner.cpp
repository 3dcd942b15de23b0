// A clipboard owner that gets in the way. Whenever another client takes CLIPBOARD, it takes
// the selection back at once, and then answers requests as its mode says:
//   die         ends the process on the first request, without answering
//   silent      never answers
//   junk        answers every target with bytes that are no picture
//   serve FILE  answers every target with the bytes of FILE (an earlier picture, say)
// Usage: hostile_clipboard_owner MODE READY_FILE [FILE]. Once it watches the clipboard it
// writes its window's id, in decimal, to READY_FILE.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

void Answer(Display* display, const XSelectionRequestEvent& request, const std::string& bytes)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property;
    XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    std::string bytes = "\x89PNG\r\n\x1a\n and then nothing that a decoder takes";
    if (mode == "serve") {
        if (argc < 4) return 2;
        std::ifstream file(argv[3], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return 1;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XFixesSelectSelectionInput(display, window, clipboard, XFixesSetSelectionOwnerNotifyMask);
    XSync(display, False);
    {
        const std::string ready = argv[2];
        std::ofstream(ready + ".new") << window << "\n";
        std::rename((ready + ".new").c_str(), ready.c_str());
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase + XFixesSelectionNotify) {
            const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            if (notify.owner != None && notify.owner != window) {
                XSetSelectionOwner(display, clipboard, window, CurrentTime);
                XFlush(display);
            }
        } else if (event.type == SelectionRequest) {
            if (mode == "die") _exit(0);
            if (mode == "silent") continue;
            Answer(display, event.xselectionrequest, bytes);
        }
    }
}
