#include "preview/previewfrm.h"

#include "platform/Attempt.h"
#include "platform/Quotient.h"
#include "platform/Twips.h"

namespace orvinta {

previewfrm::previewfrm(LoadedForms& loadedForms, Platform& platform) : FormOf(loadedForms), platform_(platform) {}

std::unique_ptr<QWidget> previewfrm::Design()
{
    return std::make_unique<previewfrmWindow>();
}

// Topmost, two thirds of the screen in size, a quarter of the screen from its
// top-left corner. Every screen value is read afresh where it is used; the first
// failing step ends the handler.
void previewfrm::Form_Load()
{
    FormRuntime& forms = platform_.forms;
    const std::int32_t a = QuotientToInteger32(forms.GetScreenSize(Axis::Horizontal), 1.5);
    const std::int32_t cx = QuotientToInteger32(a, forms.GetTwipsPerPixel(Axis::Horizontal));
    const std::int32_t b = QuotientToInteger32(forms.GetScreenSize(Axis::Vertical), 1.5);
    const std::int32_t cy = QuotientToInteger32(b, forms.GetTwipsPerPixel(Axis::Vertical));
    const double twipsPerPixelX = forms.GetTwipsPerPixel(Axis::Horizontal);
    const std::int32_t X = QuotientToInteger32(forms.GetScreenSize(Axis::Horizontal), twipsPerPixelX * 4.0f);
    const double twipsPerPixelY = forms.GetTwipsPerPixel(Axis::Vertical);
    const std::int32_t Y = QuotientToInteger32(forms.GetScreenSize(Axis::Vertical), twipsPerPixelY * 4.0f);

    const HWND handle = forms.GetWindowHandle(*this);
    // A system routine that reports failure only in its result, which is not used.
    Attempt([&] { platform_.system.SetWindowPos(handle, HWND_TOPMOST, X, Y, cx, cy, SWP_SHOWWINDOW); });

    ImageControl& image = *Controls().Orvinta;
    image.resize(TwipsToPixels(forms.GetClientSize(*this, Axis::Horizontal), Axis::Horizontal), image.height());
    image.resize(image.width(), TwipsToPixels(forms.GetClientSize(*this, Axis::Vertical), Axis::Vertical));
}

}  // namespace orvinta
