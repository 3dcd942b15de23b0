#pragma once

#include <string>
#include <vector>

namespace orvinta::test {

// The built program as a user drives it: windows found by title, clicks and keys through xdotool.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The id of the visible window whose title is exactly `title`, or empty.
std::string FindWindow(const std::string& title);
WindowGeometry GeometryOf(const std::string& window);
void ClickAt(int x, int y);
void Keys(const std::vector<std::string>& keys);

// The settings file of the current user and its content.
std::string SettingsFilePath();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// The BMP files in a folder.
std::vector<std::string> BmpFilesIn(const std::string& folder);

}  // namespace orvinta::test
