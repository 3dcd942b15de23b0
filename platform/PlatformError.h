#pragma once

#include <stdexcept>

namespace orvinta {

// Thrown by a platform operation that fails; it fails the statement that called it.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvinta
