/*
 * Fills a server-side pixmap of the screen's size with noise over a gradient and installs it as
 * the root window's background. One client-side image is refilled for each band and copied into
 * the pixmap before the next refill. The pixmap can only become the background once the last band
 * is in it.
 */
#include "bench/NoisyScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace orvinta::bench {

void PaintNoisyBackground(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) throw std::runtime_error("cannot open " + name);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const int depth = DefaultDepth(display, screen);
    // A band at a time keeps the client's buffer small at 8K.
    const int band = 64;
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(depth), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width), band, 32, 0);
    if (image == nullptr) throw std::runtime_error("cannot create the background image");
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * band));
    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(depth));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    // The generator must start from a nonzero state, since shifts and XORs would keep zero at
    // zero. A fixed start gives the same picture on every run at a given size.
    std::uint32_t state = 0x9E3779B9u;
    for (int top = 0; top < height; top += band) {
        for (int y = 0; y < band; ++y)
            for (int x = 0; x < width; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // Noise over a diagonal gradient.
                const std::uint32_t base = static_cast<std::uint32_t>((x + top + y) * 255 / (width + height));
                const std::uint32_t red = (base + (state & 0x3F)) & 0xFF;
                const std::uint32_t green = (255 - base + ((state >> 8) & 0x3F)) & 0xFF;
                const std::uint32_t blue = (state >> 16) & 0xFF;
                XPutPixel(image, x, y, (red << 16) | (green << 8) | blue);
            }
        // The last band may reach past the bottom: at height 1080 it starts at 1024 and only 56 of
        // its 64 rows are sent.
        const int rows = top + band <= height ? band : height - top;
        XPutImage(display, pixmap, gc, image, 0, 0, 0, top, static_cast<unsigned>(width), static_cast<unsigned>(rows));
    }
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    // The server keeps the background's contents after the client's own name for the pixmap is
    // freed.
    XFreePixmap(display, pixmap);
    // This also frees the pixel buffer, which therefore has to come from malloc.
    XDestroyImage(image);
    XCloseDisplay(display);
}

}  // namespace orvinta::bench
