/*
 * Keeps the duration of outermost timed calls: nested Timing objects share one depth counter, and
 * Take hands over the finished steps and empties the log.
 */
#include "bench/StepLog.h"

#include <map>

namespace orvinta::bench {

StepLog::Timing::Timing(StepLog& log, std::string name)
    : log_(log), name_(std::move(name)), start_(std::chrono::steady_clock::now())
{
    ++log_.depth_;
}

StepLog::Timing::~Timing()
{
    // Being a destructor, this also logs a call that ends by an exception.
    if (--log_.depth_ > 0) return;
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start_;
    log_.steps_.push_back({std::move(name_), elapsed.count()});
}

std::vector<Step> StepLog::Take()
{
    std::map<std::string, int> total;
    for (const Step& step : steps_) ++total[step.name];
    std::map<std::string, int> seen;
    std::vector<Step> numbered;
    for (Step& step : steps_) {
        const int n = ++seen[step.name];
        // Steps A, B, A come out as "A #1", "B", "A #2".
        if (total[step.name] > 1) step.name += " #" + std::to_string(n);
        numbered.push_back(std::move(step));
    }
    steps_.clear();
    return numbered;
}

}  // namespace orvinta::bench
