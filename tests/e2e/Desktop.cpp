/*
 * These helpers drive the built program from outside by running xdotool and parsing what it
 * prints, and they prepare and inspect the files the program uses. A test looks a window up by
 * title, passes the id on for its geometry and derives click positions from that.
 */
#include "tests/e2e/Desktop.h"

#include "tests/support/Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvinta::test {

std::string FindWindow(const std::string& title)
{
    // The anchors demand the whole title. xdotool reads the title as a regular expression, so
    // special characters in it act as a pattern.
    std::string found = Output({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    const auto end = found.find('\n');
    // Of several matches the first counts; no match leaves the string empty.
    return end == std::string::npos ? found : found.substr(0, end);
}

WindowGeometry GeometryOf(const std::string& window)
{
    WindowGeometry geometry;
    std::istringstream lines(Output({"xdotool", "getwindowgeometry", "--shell", window}));
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        // For "X=120" the key is "X" and the value 120. Other keys are parsed too but dropped
        // below, and a missing key leaves its field at 0.
        const int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X") geometry.x = value;
        if (key == "Y") geometry.y = value;
        if (key == "WIDTH") geometry.width = value;
        if (key == "HEIGHT") geometry.height = value;
    }
    return geometry;
}

void ClickAt(int x, int y)
{
    // No --sync: it waits for a motion that never comes when the pointer is there already.
    // The click follows the move on the same connection, so it lands at x, y.
    Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void Keys(const std::vector<std::string>& keys)
{
    std::vector<std::string> command = {"xdotool", "key", "--delay", "50"};
    command.insert(command.end(), keys.begin(), keys.end());
    Run(command);
}

std::string SettingsFilePath()
{
    // XDG_CONFIG_HOME must be set, since a string can't be built from a null pointer.
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Orvinta/Orvinta.ini";
}

std::string ReadFile(const std::string& path)
{
    // A file that can't be opened reads as empty content.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> BmpFilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ignored;
    // With the error code, a folder that can't be opened gives an empty list. The order of the
    // entries is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".bmp") files.push_back(entry.path().string());
    return files;
}

}  // namespace orvinta::test
