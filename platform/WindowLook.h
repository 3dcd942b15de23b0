#pragma once

namespace orvinta {

// The look that all windows share: a narrow sans-serif face at 8 points, the size
// that the fixed window designs are laid out for. Call once the application exists.
void ApplyWindowLook();

}  // namespace orvinta
