/*
 * Turns the results of several screen sizes into one plain-text table, a row per quantity and a
 * column per size. A row is a label plus a cell function, which the table calls with the results
 * of each complete size in turn, so missing samples and the choice of floor are settled separately
 * for each column. The helpers build such functions or format their values, and a value that
 * cannot be computed becomes a dash. Rows are written as soon as they are built, so the order of
 * calls is the order of the printed report.
 */
#include "bench/Report.h"

#include "bench/ScreenRun.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>

namespace orvinta::bench {

namespace {

using Cell = std::function<std::string(const Results&)>;

// Keeps about three significant digits: 12.34 gives "12.3", 1.234 gives "1.23" and 0.1234 gives
// "0.123". The format is chosen before rounding, so 9.996 comes out as "10.00".
std::string Milliseconds(std::optional<double> value)
{
    if (!value) return "-";
    char text[32];
    std::snprintf(text, sizeof text, *value >= 10 ? "%.1f" : *value >= 1 ? "%.2f" : "%.3f", *value);
    return text;
}

// A bottom of zero or less gives a dash, so nothing is divided by zero; 30 over 12 gives "2.50x".
std::string Ratio(std::optional<double> top, std::optional<double> bottom)
{
    if (!top || !bottom || *bottom <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", *top / *bottom);
    return text;
}

std::string Mebibytes(std::optional<double> bytes)
{
    if (!bytes) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *bytes / (1024.0 * 1024.0));
    return text;
}

// The cell holds copies of both names, so it does not depend on the caller's strings when the
// table runs it.
Cell MedianMilliseconds(const std::string& group, const std::string& name)
{
    return [=](const Results& results) { return Milliseconds(results.Median(group, name)); };
}

const std::string kFloorPrefix = "floor ";

// The floor is the way the measuring process named, else the cheapest by its median.
std::string FloorGroup(const Results& results)
{
    // The noted way wins even if another was faster. Its group is not checked for samples here;
    // without them the cells that use it show a dash.
    if (const std::string way = results.NoteOf("floor way"); !way.empty()) return kFloorPrefix + way;
    std::string cheapest;
    std::optional<double> least;
    for (const std::string& group : results.GroupNames()) {
        if (group.rfind(kFloorPrefix, 0) != 0) continue;
        const std::optional<double> median = results.Median(group, "grab + write");
        // Groups without a median are passed over, and on a tie the alphabetically first group
        // stays.
        if (median && (!least || *median < *least)) {
            least = median;
            cheapest = group;
        }
    }
    return cheapest;
}

// The floor is looked up when the cell runs, so two columns may be divided by different ways of
// grabbing.
Cell FloorRatio(const std::string& mode)
{
    return [=](const Results& r) { return Ratio(r.Median("capture", mode), r.Median(FloorGroup(r), "grab + write")); };
}

// Collects the floor groups of all sizes without duplicates, in the order they are first met. A
// way that only one size measured still gets its row, with dashes under the other complete sizes.
std::vector<std::string> FloorWays(const std::vector<ScreenResults>& screens)
{
    std::vector<std::string> ways;
    for (const ScreenResults& screen : screens)
        for (const std::string& group : screen.results.GroupNames())
            if (group.rfind(kFloorPrefix, 0) == 0 && std::find(ways.begin(), ways.end(), group) == ways.end())
                ways.push_back(group);
    return ways;
}

Cell FloorMilliseconds(const std::string& name)
{
    return [=](const Results& results) { return Milliseconds(results.Median(FloorGroup(results), name)); };
}

Cell MedianMebibytes(const std::string& group, const std::string& name)
{
    return [=](const Results& results) { return Mebibytes(results.Median(group, name)); };
}

// Keeps references to the stream and the screens, so both must outlive the table. Every line
// visits the screens in the same order, which is what keeps a value under its own size.
class Table {
public:
    Table(std::ostream& out, const std::vector<ScreenResults>& screens) : out_(out), screens_(screens) {}

    void Heading(const std::string& text)
    {
        out_ << "\n" << text << "\n";
        Line("", [](const ScreenResults& screen) { return screen.size; });
    }

    // The cell is not run for a size whose process did not finish: its partial samples would
    // otherwise look like full medians.
    void Row(const std::string& label, const Cell& cell)
    {
        Line(label, [&](const ScreenResults& screen) { return screen.complete ? cell(screen.results) : "failed"; });
    }

    void Line(const std::string& label, const std::function<std::string(const ScreenResults&)>& cell)
    {
        std::string line = label;
        // A label of 44 characters or more still gets one blank after it, and the columns of that
        // line move right.
        line.resize(std::max<std::size_t>(kLabelWidth, label.size() + 1), ' ');
        for (const ScreenResults& screen : screens_) {
            const std::string text = cell(screen);
            // Right-aligns the text in 13 characters: "1024x768" gets five blanks before it.
            // Longer text is never cut and keeps one blank as a separator.
            line += std::string(text.size() < kCellWidth ? kCellWidth - text.size() : 1, ' ') + text;
        }
        out_ << line << "\n";
    }

private:
    static constexpr std::size_t kLabelWidth = 44;
    static constexpr std::size_t kCellWidth = 13;

    std::ostream& out_;
    const std::vector<ScreenResults>& screens_;
};

// The step names of a group over all sizes, in the order of the cycle.
std::vector<std::string> StepNames(const std::vector<ScreenResults>& screens, const std::string& group)
{
    std::vector<std::string> names;
    for (const ScreenResults& screen : screens)
        for (const auto& [name, samples] : screen.results.Group(group))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}

// The rows come from the names found in the results, so a mode without samples prints only its
// heading.
void Steps(Table& table, const std::vector<ScreenResults>& screens, const std::string& mode)
{
    const std::string group = "steps " + mode;
    table.Heading("Steps of one capture, " + mode + " (median ms)");
    for (const std::string& name : StepNames(screens, group))
        table.Row("  " + name, MedianMilliseconds(group, name));
}

// The sum of the samples over their number: samples 1, 1 and 0 give "2/3", and no samples give
// "0/0".
std::string Saved(const Results& results, const std::string& mode)
{
    const auto saved = results.Sum("saved", mode);
    return std::to_string(static_cast<int>(saved.value_or(0))) + "/" + std::to_string(results.Count("saved", mode));
}

}  // namespace

void PrintReport(std::ostream& out, const std::vector<ScreenResults>& screens)
{
    Table table(out, screens);
    out << "Capture benchmark: one capture, from the button's click handler to the file under its name,\n"
           "against the floor: one XShmGetImage of the whole screen into a kept segment, packed into\n"
           "24-bit bottom-up rows and written in 1 MiB blocks to a new file; same process, first round dropped.\n";
    table.Heading("Times (median ms)");
    // Goes through Line rather than Row, so the number of runs also shows for a size that failed.
    table.Line("runs", [](const ScreenResults& screen) { return std::to_string(screen.runs); });
    table.Row("capture, preview off", MedianMilliseconds("capture", "preview off"));
    table.Row("capture, preview on", MedianMilliseconds("capture", "preview on"));
    table.Row("floor: grab + write", FloorMilliseconds("grab + write"));
    table.Row("  grab", FloorMilliseconds("grab"));
    table.Row("  write", FloorMilliseconds("write"));
    table.Row("capture / floor, preview off", FloorRatio("preview off"));
    table.Row("capture / floor, preview on", FloorRatio("preview on"));
    table.Row("capture under xcompmgr, preview off", MedianMilliseconds("capture", "preview off under xcompmgr"));
    table.Row("capture under xcompmgr, preview on", MedianMilliseconds("capture", "preview on under xcompmgr"));
    table.Row("under xcompmgr / floor, preview off", FloorRatio("preview off under xcompmgr"));
    table.Row("under xcompmgr / floor, preview on", FloorRatio("preview on under xcompmgr"));
    table.Row("files saved, preview off", [](const Results& r) { return Saved(r, "preview off"); });
    table.Row("files saved, preview on", [](const Results& r) { return Saved(r, "preview on"); });
    table.Row("BMP MiB, floor", MedianMebibytes("size", "bmp bytes"));
    table.Row("BMP MiB, saved", MedianMebibytes("size", "saved bytes"));
    table.Row("floor's way",
              [](const Results& r) {
                  const std::string group = FloorGroup(r);
                  return group.empty() ? std::string("-") : group.substr(kFloorPrefix.size());
              });

    table.Heading("Floor by way of grabbing: grab + write (median ms; but for the floor's, raw bytes written)");
    for (const std::string& way : FloorWays(screens))
        table.Row("  " + way.substr(kFloorPrefix.size()), MedianMilliseconds(way, "grab + write"));
    // A second pass over the same ways, so that the times stand together above the ratios.
    for (const std::string& way : FloorWays(screens))
        table.Row("  capture / " + way.substr(kFloorPrefix.size()) + ", preview off", [way](const Results& r) {
            return Ratio(r.Median("capture", "preview off"), r.Median(way, "grab + write"));
        });

    Steps(table, screens, "preview off");
    Steps(table, screens, "preview on");
    Steps(table, screens, "preview off under xcompmgr");

    table.Heading("Memory over the captures below, preview on (MiB)");
    // The median of a single sample is the sample itself, which is how single figures are read
    // back here.
    table.Row("captures", [](const Results& r) { return std::to_string(static_cast<int>(r.Median("memory", "captures").value_or(0))); });
    table.Row("one picture (width*height*4)", MedianMebibytes("memory", "picture"));
    table.Row("resident before the first capture", MedianMebibytes("memory", "before"));
    table.Row("resident after the first capture", MedianMebibytes("memory", "after first"));
    table.Row("resident after the second capture", MedianMebibytes("memory", "after second"));
    table.Row("resident after the last capture", MedianMebibytes("memory", "after last"));
    table.Row("growth per capture, second to last", [](const Results& r) {
        const auto second = r.Median("memory", "after second");
        const auto last = r.Median("memory", "after last");
        const double captures = r.Median("memory", "captures").value_or(0);
        // With fewer than three captures there is no step from the second to the last, and the
        // divisor below would be zero or negative.
        if (!second || !last || captures < 3) return std::string("-");
        // Counting from the second capture leaves out what the first ones allocate once. With 10
        // captures, 100 MiB after the second and 108 MiB after the last, 8 MiB over 8 steps gives
        // "1.0".
        return Mebibytes((*last - *second) / (captures - 2));
    });
    table.Row("peak resident (VmHWM)", MedianMebibytes("memory", "peak"));
    table.Row("peak above start, in pictures", [](const Results& r) {
        const auto peak = r.Median("memory", "peak");
        const auto before = r.Median("memory", "before");
        if (!peak || !before) return std::string("-");
        // A peak of 300 MiB, 100 MiB before the first capture and a picture of 50 MiB give
        // "4.00x".
        return Ratio(*peak - *before, r.Median("memory", "picture"));
    });
    table.Row("peak, in pictures", [](const Results& r) {
        return Ratio(r.Median("memory", "peak"), r.Median("memory", "picture"));
    });
}

}  // namespace orvinta::bench
