#include "platform/linux/SharedScreens.h"

#include "platform/PlatformError.h"

#include <algorithm>

namespace orvinta {

namespace {

constexpr std::size_t kKeptSegments = 2;

// The picture holds the segment until its last copy goes, on whatever thread that is.
void Return(void* holder)
{
    std::unique_ptr<std::shared_ptr<SharedImage>> segment(static_cast<std::shared_ptr<SharedImage>*>(holder));
    (*segment)->lent = false;
}

CapturedPicture Lend(const std::shared_ptr<SharedImage>& segment, const XImage& image)
{
    auto* holder = new std::shared_ptr<SharedImage>(segment);
    segment->lent = true;
    CapturedPicture picture(reinterpret_cast<uchar*>(image.data), image.width, image.height, image.bytes_per_line,
                            QImage::Format_RGB32, &Return, holder);
    if (picture.isNull()) {
        Return(holder);
        throw PlatformError("screen picture not made");
    }
    return picture;
}

}  // namespace

SharedScreens::~SharedScreens()
{
    // A picture that outlives the pool keeps its memory; the server lets go of it here.
    for (const auto& segment : segments_) segment->Detach();
    if (!segments_.empty()) XSync(display_, False);
}

std::shared_ptr<SharedImage> SharedScreens::FreeSegment(const ScreenArea& area)
{
    // Segments of an earlier screen size are let go, also those that pictures still hold.
    const auto stale = std::remove_if(segments_.begin(), segments_.end(), [&](const auto& segment) {
        if (segment->Fits(area, area.height)) return false;
        segment->Detach();
        return true;
    });
    segments_.erase(stale, segments_.end());
    for (const auto& segment : segments_)
        if (!segment->lent) return segment;
    if (segments_.size() >= kKeptSegments || refused_) return nullptr;
    auto segment = SharedImage::Attach(display_, area, area.height);
    if (segment == nullptr) {
        refused_ = true;
        return nullptr;
    }
    segments_.push_back(segment);
    return segment;
}

std::optional<CapturedPicture> SharedScreens::Grab(const ScreenArea& area)
{
    const auto segment = FreeSegment(area);
    if (segment == nullptr) return std::nullopt;
    return Lend(segment, segment->Fetch(0, area.height));
}

}  // namespace orvinta
