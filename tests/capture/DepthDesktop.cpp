/*
 * Paints the root window with a repeatable set of pixel values and turns what the server then
 * holds into 8-bit colours to compare a captured picture with. The visual's class decides how:
 * TrueColor and DirectColor pixels are built from channel masks, other visuals use colormap
 * entries, and the read-back asks the colormap except on TrueColor. Paint first, then read the
 * server's colours and hand them to the comparison. The calls share one display connection and the
 * colormap cells obtained at the first paint.
 */
#include "tests/capture/DepthDesktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace orvinta::test {

namespace {

// Hides Xlib's own Screen inside this namespace. The visual belongs to the display connection and
// is valid only until that closes.
struct Screen {
    Window root;
    Visual* visual;
    int depth;
    Colormap colormap;
    int width;
    int height;
};

Screen RootOf(Display* display)
{
    const int screen = DefaultScreen(display);
    return {DefaultRootWindow(display), DefaultVisual(display, screen), DefaultDepth(display, screen),
            DefaultColormap(display, screen),  DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

bool Decomposed(const Visual& visual)
{
    return visual.c_class == TrueColor || visual.c_class == DirectColor;
}

// Pixel values that reach every bit of every channel: none, all, each channel alone, then a spread.
std::vector<unsigned long> DecomposedPixels(const Visual& visual, int variant)
{
    const unsigned long all = visual.red_mask | visual.green_mask | visual.blue_mask;
    std::vector<unsigned long> pixels = {0, all, visual.red_mask, visual.green_mask, visual.blue_mask};
    // The variant only seeds the spread; the first five pixels are the same for each variant.
    // Unsigned 32-bit arithmetic wraps, so a variant gives the same list on every run.
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(variant);
    while (pixels.size() < 4096) {
        state = state * 1664525u + 1013904223u;
        pixels.push_back(state & all);
    }
    return pixels;
}

// DirectColor has a writable map too, but PaintKnownColours tests for channel masks first, so it
// is not handled through here.
bool Writable(const Visual& visual)
{
    return visual.c_class == PseudoColor || visual.c_class == GrayScale;
}

// All the cells the server gives us in a writable colormap.
std::vector<unsigned long> AllocateCells(Display* display, const Screen& screen)
{
    // The server grants the whole count or nothing, and some cells may already be taken, so the
    // request shrinks by one until it fits. The first success is therefore the largest.
    for (int cells = screen.visual->map_entries; cells > 0; --cells) {
        std::vector<unsigned long> allocated(static_cast<std::size_t>(cells));
        if (XAllocColorCells(display, screen.colormap, False, nullptr, 0, allocated.data(),
                             static_cast<unsigned>(cells)) != 0)
            return allocated;
    }
    return {};
}

void StoreColours(Display* display, const Screen& screen, const std::vector<unsigned long>& cells, int variant)
{
    std::vector<XColor> colours;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t n = i + static_cast<std::size_t>(variant) * 101;
        XColor colour{};
        colour.pixel = cells[i];
        // Multiplying by 257 repeats the byte in both halves of the 16-bit value, so the shift by
        // 8 in ServerColours gives it back exactly: for i = 1 and variant 0, red is 97 * 257 =
        // 0x6161 and reads as 97.
        colour.red = static_cast<unsigned short>(((n * 97) & 255) * 257);
        colour.green = static_cast<unsigned short>(((n * 53 + 11) & 255) * 257);
        colour.blue = static_cast<unsigned short>(((n * 29 + 200) & 255) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        colours.push_back(colour);
    }
    XStoreColors(display, screen.colormap, colours.data(), static_cast<int>(colours.size()));
}

// Scales one channel to 0..255, rounding to the nearest by adding half of max. For mask 0xF800 and
// pixel 0x8000, max is 31 and value 16, giving (16 * 255 + 15) / 31 = 132. The mask must not be
// zero.
unsigned Scaled(unsigned long pixel, unsigned long mask)
{
    const unsigned long max = mask >> std::countr_zero(mask);
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    return static_cast<unsigned>((value * 255 + max / 2) / max);
}

}  // namespace

DepthDesktop::DepthDesktop(const std::string& display) : display_(XOpenDisplay(display.c_str()))
{
    if (display_ == nullptr) throw std::runtime_error("cannot open " + display);
}

DepthDesktop::~DepthDesktop()
{
    XCloseDisplay(display_);
}

void DepthDesktop::PaintKnownColours(int variant)
{
    const Screen screen = RootOf(display_);
    std::vector<unsigned long> pixels;
    if (Decomposed(*screen.visual)) {
        pixels = DecomposedPixels(*screen.visual, variant);
    } else if (Writable(*screen.visual)) {
        // Colours of our own in every cell we get, beside the server's black and white.
        if (cells_.empty()) cells_ = AllocateCells(display_, screen);
        // The cells stay allocated to this connection, so a later paint rewrites them instead of
        // asking for more.
        StoreColours(display_, screen, cells_, variant);
        pixels = cells_;
        pixels.push_back(BlackPixel(display_, DefaultScreen(display_)));
        pixels.push_back(WhitePixel(display_, DefaultScreen(display_)));
    } else {
        for (int i = 0; i < screen.visual->map_entries; ++i) pixels.push_back(static_cast<unsigned long>(i));
    }
    XImage* image = XCreateImage(display_, screen.visual, static_cast<unsigned>(screen.depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(screen.width), static_cast<unsigned>(screen.height), 32, 0);
    // XCreateImage works out bytes_per_line from the 0 it was given, so the buffer can only be
    // sized now. It comes from calloc because XDestroyImage releases it with free.
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), screen.height));
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            XPutPixel(image, x, y, pixels[static_cast<std::size_t>(x * 31 + y * 17) % pixels.size()]);
    const Pixmap pixmap = XCreatePixmap(display_, screen.root, static_cast<unsigned>(screen.width),
                                        static_cast<unsigned>(screen.height), static_cast<unsigned>(screen.depth));
    const GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(screen.width),
              static_cast<unsigned>(screen.height));
    XFreeGC(display_, gc);
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display_, screen.root, pixmap);
    // The server keeps the pixmap while it is the root's background, so our reference can go
    // before XClearWindow paints with it.
    XFreePixmap(display_, pixmap);
    XClearWindow(display_, screen.root);
    // Waits until the server has carried out the painting, so that a grab through another
    // connection sees it.
    XSync(display_, False);
}

QImage DepthDesktop::ServerColours()
{
    const Screen screen = RootOf(display_);
    XImage* image = XGetImage(display_, screen.root, 0, 0, static_cast<unsigned>(screen.width),
                              static_cast<unsigned>(screen.height), AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("XGetImage failed");
    const Visual& visual = *screen.visual;
    // Collects the distinct pixel values first, so each is converted or queried once and not once
    // per screen pixel.
    std::map<unsigned long, QRgb> colours;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) colours.emplace(XGetPixel(image, x, y), 0);
    if (visual.c_class == TrueColor) {
        for (auto& [pixel, colour] : colours)
            colour = qRgb(Scaled(pixel, visual.red_mask), Scaled(pixel, visual.green_mask),
                          Scaled(pixel, visual.blue_mask));
    } else {
        std::vector<XColor> query;
        for (const auto& entry : colours) query.push_back(XColor{entry.first, 0, 0, 0, 0, 0});
        XQueryColors(display_, screen.colormap, query.data(), static_cast<int>(query.size()));
        for (const XColor& colour : query) colours[colour.pixel] = qRgb(colour.red >> 8, colour.green >> 8, colour.blue >> 8);
    }
    QImage result(screen.width, screen.height, QImage::Format_RGB32);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) result.setPixel(x, y, colours[XGetPixel(image, x, y)]);
    XDestroyImage(image);
    return result;
}

std::optional<std::string> DepthDesktop::FirstDifference(const QImage& picture, const QImage& expected)
{
    if (picture.size() != expected.size()) return "a picture of another size";
    const Visual& visual = *RootOf(display_).visual;
    const unsigned long masks[3] = {visual.red_mask, visual.green_mask, visual.blue_mask};
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = picture.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const int a = static_cast<int>((want >> shift) & 255), b = static_cast<int>((got >> shift) & 255);
                // A narrow channel may be widened with another rounding: 3 of 31 becomes 25 here
                // but 24 by repeating its bits, and that passes. At 0 and 255 there is nothing to
                // round, so these must match.
                const bool steps = visual.c_class == TrueColor && std::popcount(masks[c]) != 8 && a != 0 && a != 255;
                if (std::abs(a - b) <= (steps ? 1 : 0)) continue;
                std::ostringstream text;
                text << "at " << x << "," << y << std::hex << ": " << got << " for " << want;
                return text.str();
            }
        }
    return std::nullopt;
}

}  // namespace orvinta::test
