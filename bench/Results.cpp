/*
 * Collects samples under a group and a name, answers medians, sums and counts over them, and
 * carries them between processes as tab-separated lines. The emitting side writes lines straight
 * to a stream without storing anything; Parse reads the whole text back and rebuilds the samples
 * through Add and the notes through Note. Queries do not create groups or names, so asking for
 * something absent leaves the results as they were.
 */
#include "bench/Results.h"

#include <algorithm>
#include <iomanip>
#include <numeric>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace orvinta::bench {

namespace {

// Reserved as a group name: Parse takes any line that starts with it as text, not as a sample.
const std::string kNoteGroup = "note";

}  // namespace

// Samples under one name accumulate. The linear search through a vector, instead of a map, is what
// preserves the order in which names first came.
void Results::Add(const std::string& group, const std::string& name, double value)
{
    Series& series = groups_[group];
    auto entry = std::find_if(series.begin(), series.end(), [&](const auto& e) { return e.first == name; });
    if (entry == series.end()) entry = series.insert(series.end(), {name, {}});
    entry->second.push_back(value);
}

// Unlike a sample, a later note replaces an earlier one of the same name.
void Results::Note(const std::string& name, const std::string& text)
{
    notes_[name] = text;
}

std::vector<std::string> Results::GroupNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, series] : groups_) names.push_back(name);
    return names;
}

const Results::Series& Results::Group(const std::string& group) const
{
    static const Series none;
    const auto found = groups_.find(group);
    return found == groups_.end() ? none : found->second;
}

// Null means the name was never added. The pointer leads into the stored series, so a later Add
// can invalidate it.
const std::vector<double>* Results::Samples(const std::string& group, const std::string& name) const
{
    const Series& series = Group(group);
    const auto entry = std::find_if(series.begin(), series.end(), [&](const auto& e) { return e.first == name; });
    return entry == series.end() ? nullptr : &entry->second;
}

std::optional<double> Results::Median(const std::string& group, const std::string& name) const
{
    const std::vector<double>* samples = Samples(group, name);
    if (samples == nullptr || samples->empty()) return std::nullopt;
    // Sorting a copy leaves the stored samples in the order they arrived.
    std::vector<double> sorted = *samples;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // An even number of samples averages the middle two: 1, 2, 3 and 10 give 2.5.
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

std::optional<double> Results::Sum(const std::string& group, const std::string& name) const
{
    const std::vector<double>* samples = Samples(group, name);
    if (samples == nullptr) return std::nullopt;
    return std::accumulate(samples->begin(), samples->end(), 0.0);
}

std::size_t Results::Count(const std::string& group, const std::string& name) const
{
    const std::vector<double>* samples = Samples(group, name);
    return samples == nullptr ? 0 : samples->size();
}

std::string Results::NoteOf(const std::string& name) const
{
    const auto found = notes_.find(name);
    return found == notes_.end() ? std::string() : found->second;
}

void Results::Emit(std::ostream& out, const std::string& group, const std::string& name, double value)
{
    // Twelve significant digits keep byte counts below 10^12 exact, and std::endl flushes each
    // line.
    out << group << '\t' << name << '\t' << std::setprecision(12) << value << std::endl;
}

void Results::EmitNote(std::ostream& out, const std::string& name, const std::string& text)
{
    out << kNoteGroup << '\t' << name << '\t' << text << std::endl;
}

Results Results::Parse(const std::string& text)
{
    Results results;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find('\t');
        // If the first tab is missing, second is npos as well, so one check covers both cases.
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        const std::string group = line.substr(0, first);
        const std::string name = line.substr(first + 1, second - first - 1);
        // Everything after the second tab belongs to the value, so a note's text may itself
        // contain tabs.
        const std::string value = line.substr(second + 1);
        if (group == kNoteGroup) {
            results.Note(name, value);
            continue;
        }
        try {
            results.Add(group, name, std::stod(value));
        } catch (const std::exception&) {
            // Not one of ours: something else wrote to the same output.
        }
    }
    return results;
}

}  // namespace orvinta::bench
