#pragma once

#include <functional>

namespace orvinta {

// Counts the loaded windows, hidden ones included; when the last one is
// unloaded the program ends.
class LoadedForms {
public:
    explicit LoadedForms(std::function<void()> endProgram) : endProgram_(std::move(endProgram)) {}

    void Loaded() { ++count_; }
    void Unloaded()
    {
        if (--count_ == 0) endProgram_();
    }
    bool AnyLoaded() const { return count_ > 0; }

private:
    std::function<void()> endProgram_;
    int count_ = 0;
};

}  // namespace orvinta
