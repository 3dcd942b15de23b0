#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace orvinta::test {

// A client that paints the root of a server of any depth and visual with known
// colours, written as pixel values through the visual's masks or its colormap's
// entries, and reads them back as the server reports them.
class DepthDesktop {
public:
    explicit DepthDesktop(const std::string& display);
    ~DepthDesktop();
    DepthDesktop(const DepthDesktop&) = delete;
    DepthDesktop& operator=(const DepthDesktop&) = delete;

    // Each variant has colours of its own; a writable colormap's cells are rewritten.
    void PaintKnownColours(int variant = 0);
    // The root as XGetImage gives it, each pixel's colour in 8 bits a channel: from the
    // masks of a TrueColor visual (each channel scaled to 0..255), else from the colormap.
    QImage ServerColours();
    // The first pixel where the picture differs from the server's colours by more than
    // the depth's precision: one step for a channel of other than 8 bits, none at 0 and
    // full intensity or through a colormap.
    std::optional<std::string> FirstDifference(const QImage& picture, const QImage& server);

private:
    Display* display_;
    std::vector<unsigned long> cells_;  // of a writable colormap, allocated at the first paint
};

}  // namespace orvinta::test
