#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvinta::bench {

// What the process of one screen size measured. It travels from that process to
// the report as text lines "group<TAB>name<TAB>value".
class Results {
public:
    using Series = std::vector<std::pair<std::string, std::vector<double>>>;

    void Add(const std::string& group, const std::string& name, double value);
    void Note(const std::string& name, const std::string& text);

    // The names of the groups, in alphabetical order.
    std::vector<std::string> GroupNames() const;
    // The samples of a group by name, in the order the names first came.
    const Series& Group(const std::string& group) const;
    std::optional<double> Median(const std::string& group, const std::string& name) const;
    std::optional<double> Sum(const std::string& group, const std::string& name) const;
    std::size_t Count(const std::string& group, const std::string& name) const;
    std::string NoteOf(const std::string& name) const;

    // Prints every sample as it comes, so a crash loses only what follows.
    static void Emit(std::ostream& out, const std::string& group, const std::string& name, double value);
    static void EmitNote(std::ostream& out, const std::string& name, const std::string& text);
    static Results Parse(const std::string& text);

private:
    const std::vector<double>* Samples(const std::string& group, const std::string& name) const;

    std::map<std::string, Series> groups_;
    std::map<std::string, std::string> notes_;
};

}  // namespace orvinta::bench
