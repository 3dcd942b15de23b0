// The capture benchmark. Each screen size runs in a process of its own (the program
// started again with --screen), so that its peak memory is its own.
#include "bench/Report.h"
#include "bench/ScreenRun.h"
#include "tests/support/Process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace orvinta::bench;

// Fewer runs where one capture takes long; no fewer than nine, as one slow write of the
// disk can take a median of five with it.
int DefaultRuns(const std::string& size)
{
    int width = 0, height = 0;
    std::sscanf(size.c_str(), "%dx%d", &width, &height);
    // One factor is widened first, so the product is computed as a long.
    const long pixels = static_cast<long>(width) * height;
    // 1920x1080 is 2,073,600 pixels and gets 15 runs; 3840x2160 is 8,294,400 and gets 9.
    return pixels <= 1920L * 1080 ? 15 : 9;
}

bool IsSize(const std::string& text)
{
    int width = 0, height = 0;
    // Both numbers must be read and be above zero, so "1920" and "0x1080" are refused.
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

int Usage()
{
    std::cerr << "usage: orvinta_bench [--runs N] [--captures N] [WIDTHxHEIGHT ...]\n"
                 "Measures captures on private Xvfb servers, by default at 1920x1080, 3840x2160 and 7680x4320;\n"
                 "the memory over N captures (by default " << kMemoryCaptures << ").\n";
    // Differs from the 1 that an incomplete measurement returns.
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // The child's form of the command line: runs, then captures. The screen size comes through the
    // environment instead.
    if (argc == 4 && std::strcmp(argv[1], "--screen") == 0) {
        try {
            return MeasureScreen(std::atoi(argv[2]), std::atoi(argv[3]));
        } catch (const std::exception& error) {
            std::cerr << "orvinta_bench: " << error.what() << "\n";
            return 1;
        }
    }

    std::vector<std::string> sizes;
    // Zero means not given, and each size then gets its own default.
    int runs = 0;
    int captures = kMemoryCaptures;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option with a missing or too small value matches neither branch, is no size either,
        // and ends in Usage. Captures must be at least 2, as memory is sampled after the second.
        if (argument == "--runs" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            runs = std::atoi(argv[++i]);
        else if (argument == "--captures" && i + 1 < argc && std::atoi(argv[i + 1]) > 1)
            captures = std::atoi(argv[++i]);
        else if (IsSize(argument))
            sizes.push_back(argument);
        else
            return Usage();
    }
    if (sizes.empty()) sizes = {"1920x1080", "3840x2160", "7680x4320"};

    // The link names the running program whatever the current folder or argv[0] is.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<ScreenResults> screens;
    bool allComplete = true;
    for (const std::string& size : sizes) {
        const int sizeRuns = runs > 0 ? runs : DefaultRuns(size);
        std::cerr << "orvinta_bench: " << size << ", " << sizeRuns << " runs..." << std::endl;
        // Set before the child starts, which inherits it; the 1 replaces the size before.
        setenv("ORVINTA_TEST_SCREEN", size.c_str(), 1);
        const std::string output = orvinta::test::Output({self, "--screen", std::to_string(sizeRuns), std::to_string(captures)});
        Results results = Results::Parse(output);
        // A size without this sample is still reported, but makes the exit status 1.
        const bool complete = results.Count("run", "complete") == 1;
        allComplete = allComplete && complete;
        screens.push_back({size, sizeRuns, complete, std::move(results)});
    }
    PrintReport(std::cout, screens);
    return allComplete ? 0 : 1;
}
