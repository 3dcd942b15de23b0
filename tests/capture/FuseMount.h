#pragma once

#include "tests/support/Process.h"
#include "tests/support/Xvfb.h"

#include <filesystem>
#include <string>

namespace orvinta::test {

// A folder of the test's own seen at another place through FUSE (bindfs), a file system that
// holds no unnamed files, for the life of the object.
class FuseMount {
public:
    explicit FuseMount(const std::filesystem::path& at) : at_(at)
    {
        std::filesystem::create_directories(at_);
        mounted_ = Run({"bindfs", "--no-allow-other", source_.Path(), at_.string()}) == 0;
    }
    ~FuseMount()
    {
        if (mounted_) Run({"fusermount", "-u", at_.string()});
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool Mounted() const { return mounted_; }

private:
    TemporaryFolder source_;
    std::filesystem::path at_;
    bool mounted_ = false;
};

}  // namespace orvinta::test
