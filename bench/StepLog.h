#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace orvinta::bench {

struct Step {
    std::string name;
    double milliseconds;
};

// Times platform calls. Only outermost calls are kept: a call made inside another
// (a timer tick or a load handler during event processing) belongs to its caller's time.
class StepLog {
public:
    template <class Call>
    decltype(auto) Time(std::string name, Call&& call)
    {
        Timing timing(*this, std::move(name));
        return call();
    }

    // The calls since the last Take, in order; a name that repeats gets " #n".
    std::vector<Step> Take();

private:
    class Timing {
    public:
        Timing(StepLog& log, std::string name);
        ~Timing();
        Timing(const Timing&) = delete;
        Timing& operator=(const Timing&) = delete;

    private:
        StepLog& log_;
        std::string name_;
        std::chrono::steady_clock::time_point start_;
    };

    std::vector<Step> steps_;
    int depth_ = 0;
};

}  // namespace orvinta::bench
