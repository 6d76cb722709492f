// SettingsFile: the file in which the viewer remembers its windows,
// $XDG_CONFIG_HOME/zentrel/windows.ini ($HOME/.config when that is unset,
// empty or relative). One section per id, the most recently seen first:
//
//   [cpu load]
//   position = 612 80.5
//   scale = window
//   probe user = all
//
// "position" is the window's left-top corner in the kit's units; "scale"
// is "own", "window" or "zero"; each "probe NAME" gives that probe's mode
// ("off", "scroll", "all", "average"). Ids and names are written escaped, so
// that whatever bytes a sender chose round-trip exactly and never make a
// line of their own: "\\" for a backslash, and "\xHH" for control
// characters, '[', ']', '=', bytes that are not UTF-8 and a space at either
// end. Lines starting with '#' or ';' are comments.
//
// A file larger than kLargestFile is not read at all; otherwise every line
// that is not a valid setting (bad syntax, a line longer than a setting can
// be, control bytes, a number that is not finite or lies farther than
// kFarthest, an unknown mode or scale, a second section for an id or a
// second value for a setting, sections past kMostIds) is ignored on its own,
// and the rest is kept.
#ifndef ZENTREL_SETTINGS_FILE_H
#define ZENTREL_SETTINGS_FILE_H

#include "RememberedWindow.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class SettingsFile {
public:
    static constexpr size_t kMostIds = 1000;
    // The longest id or probe name remembered, in bytes.
    static constexpr size_t kLongestText = 4096;
    static constexpr size_t kMostModes = 512; // per window
    static constexpr size_t kLargestFile = 4 << 20;
    // The farthest a position may lie from the origin, on either axis.
    static constexpr float kFarthest = 100000;

    struct Contents {
        std::vector<RememberedWindow> windows; // the most recently seen first
        int32 ignored = 0;                     // lines
        std::string problem;                   // what was wrong with the first of them
    };

    static Contents Parse(std::string_view text);
    // The windows that can be remembered, in their order, as the file's text;
    // those that would make it larger than kLargestFile are left out.
    static std::string Write(const std::vector<RememberedWindow>& windows);

    static std::string Escape(std::string_view text);
    // False when `text` is not the escaped form of any text.
    static bool Unescape(std::string_view text, std::string* plain);

    // Where the file is, from $XDG_CONFIG_HOME and $HOME; empty when
    // neither names an absolute folder.
    static std::string PathFor(const char* configHome, const char* home);

    // Reads and parses the file; a missing file holds nothing. False, with
    // the reason in `problem`, when the file is not read at all.
    static bool Read(const std::string& path, Contents* contents, std::string* problem);
    // Writes the text whole over the file, making its folder (mode 0700)
    // when needed; false with the reason in `error`.
    static bool Save(const std::string& path, const std::string& text, std::string* error);

    // Whether a setting can be written as it is.
    static bool FitsText(std::string_view text) { return text.size() <= kLongestText; }
    static bool FitsPosition(float x, float y);
};

#endif
