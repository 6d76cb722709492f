/*
 * Turns remembered windows into the text of a settings file and back, and moves that text to and
 * from disk. Read checks the file and passes its text to Parse, where a Parser takes it line by
 * line and stores a section once the next header or the end is reached. Write joins the sections
 * that SectionOf builds, within the file's limits, and Save puts the text on disk. Both directions
 * share the name tables and the limits, and Unescape has to undo whatever Escape does.
 */
#include "SettingsFile.h"

#include "MessageCodes.h"
#include "WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// An escaped text is at most four bytes per byte; a probe line adds its key
// and its mode.
const size_t kLongestLine = 4 * SettingsFile::kLongestText + 32;

const char kSecondValue[] = "a second value for one setting";

const char kHeader[] = "# The windows zentrel remembers, the most recently seen first: where a\n"
                       "# window was moved to, its Scale choice and the modes of its probes.\n"
                       "# Written by zentrel; see zentrel(1).\n";

struct Named {
    const char* name;
    uint32 value;
};
// Used by NameOf when writing and by ValueOf when parsing; a mode without an entry here is left
// out of the file.
const Named kModes[] = {
    {"off", MODE_OFF}, {"scroll", MODE_SCROLL}, {"all", MODE_ALL}, {"average", MODE_AVERAGE}};
const Named kScales[] = {{"own", 0}, {"window", 1}, {"zero", 2}};

template <size_t N> const char* NameOf(const Named (&table)[N], uint32 value)
{
    for (const Named& entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    return nullptr;
}

// Leaves `value` untouched when the name is unknown, so the result has to be checked before the
// value is used.
template <size_t N> bool ValueOf(const Named (&table)[N], std::string_view name, uint32* value)
{
    for (const Named& entry : table) {
        if (name == entry.name) {
            *value = entry.value;
            return true;
        }
    }
    return false;
}

// The length of the UTF-8 character at `p` (`left` bytes on), or 0 when
// none starts there: no overlong forms, surrogates or code points past
// U+10FFFF.
size_t Utf8Length(const unsigned char* p, size_t left)
{
    size_t length;
    // Only the second byte's range depends on the first. After 0xe0 it starts at 0xa0, as anything
    // lower would be an overlong form; after 0xed it ends at 0x9f, which shuts out the surrogates;
    // after 0xf4 it ends at 0x8f, which stops at U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (p[0] >= 0xc2 && p[0] <= 0xdf) {
        length = 2;
    } else if (p[0] >= 0xe0 && p[0] <= 0xef) {
        length = 3;
        low = p[0] == 0xe0 ? 0xa0 : 0x80;
        high = p[0] == 0xed ? 0x9f : 0xbf;
    } else if (p[0] >= 0xf0 && p[0] <= 0xf4) {
        length = 4;
        low = p[0] == 0xf0 ? 0x90 : 0x80;
        high = p[0] == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length is compared first, so that p[1] is not read past the end.
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; i++) {
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    }
    return length;
}

// Tab counts as a control character here. Line makes an exception for it between words, but Escape
// and Unescape do not.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Without a precision, to_chars gives the shortest text that reads back as the same float,
// whatever the locale: 80.5 stays "80.5".
std::string Number(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The number has to fill the whole text, so "12px" fails. "inf" and "nan" do parse and are left
// for FitsPosition to refuse.
bool ParseNumber(std::string_view text, float* value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Reads the lines of a file's text into windows, one line at a time.
class Parser {
public:
    // Good for one text per Parser, since the contents are moved out at the end and the other
    // state is not reset.
    SettingsFile::Contents Parse(std::string_view text)
    {
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            line_number++;
            if (const char* problem = Line(text.substr(start, end - start)))
                Ignore(problem);
            start = end + 1;
        }
        // No header follows the last section, so it is closed here.
        Close();
        return std::move(contents);
    }

private:
    void Ignore(const char* problem)
    {
        if (contents.ignored++ == 0)
            contents.problem = "line " + std::to_string(line_number) + ": " + problem;
    }

    // What is wrong with the line, or null.
    const char* Line(std::string_view line)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = Trimmed(line);
        // Comes before the length and control checks: a header refused by them must still end the
        // section above it, or its settings would be added to that one.
        if (line.starts_with('[')) {
            // What follows belongs to this section, even when it is ignored.
            Close();
            in_section = true;
        }
        if (line.size() > kLongestLine)
            return "longer than any setting";
        for (char c : line) {
            if (IsControl(static_cast<unsigned char>(c)) && c != '\t')
                return "a control character";
        }
        // Comments are recognised only after the checks above, so one that holds a control byte
        // counts as an ignored line.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            return nullptr;
        // A lone "[" does not end in ']', so at least two characters are there when two are taken
        // off.
        if (line.front() == '[')
            return line.back() == ']' ? Section(line.substr(1, line.size() - 2))
                                      : "a section without its ']'";
        // The first '=' is the separator, because Escape writes one inside a name as "\x3d".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return "neither a section nor a setting";
        if (!in_section)
            return "a setting before the first section";
        if (skipping)
            return "in a section that is ignored";
        return Setting(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    }

    // Close has already set `skipping`, and each early return leaves it set, so the settings under
    // a refused header are ignored too. Only a header that passes every check clears it and starts
    // a fresh window.
    const char* Section(std::string_view escaped)
    {
        std::string id;
        if (!SettingsFile::Unescape(escaped, &id))
            return "a window id that is not escaped right";
        if (!SettingsFile::FitsText(id))
            return "a window id that is too long";
        // The id is recorded before the section's settings are seen, so a second section is
        // refused even when the first held nothing worth keeping.
        if (!ids.insert(id).second)
            return "a second section for one window";
        if (contents.windows.size() >= SettingsFile::kMostIds)
            return "more windows than are remembered";
        skipping = false;
        window = RememberedWindow();
        window.id = std::move(id);
        keys.clear();
        return nullptr;
    }

    // A setting is one per window: probes by their name unescaped, since
    // two spellings of one name are one probe.
    const char* Setting(std::string_view key, std::string_view value)
    {
        // First records the key before the value is checked: after an invalid position, a later
        // valid one is still refused as a second value.
        if (key == "position")
            return First("position") ? Position(value) : kSecondValue;
        uint32 code;
        if (key == "scale") {
            if (!First("scale"))
                return kSecondValue;
            if (!ValueOf(kScales, value, &code))
                return "an unknown scale";
            window.scale = int32(code);
            return nullptr;
        }
        // "probe" alone is the probe with the empty name.
        std::string name;
        // "probe " is six characters. For the bare "probe", min gives 5 and the name comes out
        // empty, where substr(6) would throw.
        if ((key != "probe" && !key.starts_with("probe ")) ||
            !SettingsFile::Unescape(key.substr(std::min<size_t>(6, key.size())), &name))
            return "an unknown setting";
        if (!SettingsFile::FitsText(name))
            return "a probe name that is too long";
        // The prefix keeps a probe named "scale" apart from the "scale" setting.
        if (!First("probe " + name))
            return kSecondValue;
        if (!ValueOf(kModes, value, &code))
            return "an unknown mode";
        if (window.modes.size() >= SettingsFile::kMostModes)
            return "more probe modes than are remembered";
        // Scroll is the default mode, so the line is valid and uses up the probe's one setting,
        // but nothing is stored.
        if (code != MODE_SCROLL)
            window.modes.emplace_back(std::move(name), code);
        return nullptr;
    }

    bool First(std::string key) { return keys.insert(std::move(key)).second; }

    const char* Position(std::string_view value)
    {
        // The value arrives trimmed, so the first blank ends x. All that follows has to be y: "1 2
        // 3" fails because "2 3" is not one number.
        const size_t space = value.find_first_of(" \t");
        float x;
        float y;
        if (space == std::string_view::npos || !ParseNumber(value.substr(0, space), &x) ||
            !ParseNumber(Trimmed(value.substr(space)), &y))
            return "a position that is not two numbers";
        if (!SettingsFile::FitsPosition(x, y))
            return "a position that is not finite or too far away";
        // The window changes only after both numbers have passed, so a bad line leaves no half
        // position.
        window.placed = true;
        window.x = x;
        window.y = y;
        return nullptr;
    }

    // The section read so far is complete.
    void Close()
    {
        // A section whose settings all equal the defaults is dropped here and does not count
        // towards kMostIds.
        if (in_section && !skipping && !window.Empty())
            contents.windows.push_back(std::move(window));
        // Keeps the moved-from window from being stored again; Section assigns a fresh one before
        // it is next used.
        skipping = true;
    }

    SettingsFile::Contents contents;
    int32 line_number = 0;
    bool in_section = false;
    bool skipping = true; // the current section is ignored, or there is none
    RememberedWindow window;
    std::unordered_set<std::string> ids;
    std::unordered_set<std::string> keys; // of the current section
};

// The window's section, with what of it can be written; empty when that is nothing.
std::string SectionOf(const RememberedWindow& window)
{
    std::string body;
    if (window.placed && SettingsFile::FitsPosition(window.x, window.y))
        body += "position = " + Number(window.x) + " " + Number(window.y) + "\n";
    // The default 0 is not written. A negative scale turns into a large unsigned number, finds no
    // name and is left out as well.
    if (const char* scale = NameOf(kScales, uint32(window.scale)); scale != nullptr && window.scale)
        body += std::string("scale = ") + scale + "\n";
    size_t modes = 0;
    for (const auto& [name, code] : window.modes) {
        const char* mode = NameOf(kModes, code);
        // Entries passed over here do not count towards kMostModes, since `modes` grows only after
        // a line is written.
        if (mode == nullptr || code == MODE_SCROLL || !SettingsFile::FitsText(name) ||
            modes == SettingsFile::kMostModes)
            continue;
        body += "probe " + SettingsFile::Escape(name) + " = " + mode + "\n";
        modes++;
    }
    if (body.empty() || !SettingsFile::FitsText(window.id))
        return "";
    return "\n[" + SettingsFile::Escape(window.id) + "]\n" + body;
}

} // namespace

SettingsFile::Contents SettingsFile::Parse(std::string_view text)
{
    return Parser().Parse(text);
}

std::string SettingsFile::Write(const std::vector<RememberedWindow>& windows)
{
    std::string text = kHeader;
    size_t written = 0;
    for (const RememberedWindow& window : windows) {
        if (written == kMostIds)
            break;
        const std::string section = SectionOf(window);
        if (section.empty())
            continue;
        // Stops at the first section that does not fit instead of trying smaller ones after it, so
        // the windows kept are those nearest the front of the list. The header's length is counted
        // too.
        if (text.size() + section.size() > kLargestFile)
            break;
        text += section;
        written++;
    }
    return text;
}

bool SettingsFile::FitsPosition(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= kFarthest &&
           std::fabs(y) <= kFarthest;
}

// Goes through the text one character at a time, copying a valid UTF-8 sequence whole. A byte that
// starts none is escaped alone and the scan resumes at the next byte. "a=b " becomes "a\x3db\x20".
std::string SettingsFile::Escape(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = bytes[i];
        const size_t character = c < 0x80 ? 1 : Utf8Length(bytes + i, text.size() - i);
        // The parser trims blanks around ids, keys and values, so a space at either end would be
        // lost if written plainly; inner spaces can stay.
        const bool atEnd = i == 0 || i + 1 == text.size();
        if (c == '\\') {
            escaped += "\\\\";
        } else if (character == 0 || IsControl(c) || c == '[' || c == ']' || c == '=' ||
                   (c == ' ' && atEnd)) {
            escaped += "\\x";
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else {
            escaped.append(text.substr(i, character));
            i += character;
            continue;
        }
        i++;
    }
    return escaped;
}

// Refuses the raw control characters and delimiters that Escape never leaves in its output, and
// any backslash that starts neither "\\" nor "\xHH". "\x3d" gives 3 * 16 + 13 = 61, which is '='.
// On failure `plain` keeps what was decoded so far.
bool SettingsFile::Unescape(std::string_view text, std::string* plain)
{
    plain->clear();
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (IsControl(static_cast<unsigned char>(c)) || c == '[' || c == ']' || c == '=')
            return false;
        if (c != '\\') {
            *plain += c;
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            *plain += '\\';
            i++;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
                   HexDigit(text[i + 3]) >= 0) {
            *plain += char(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

std::string SettingsFile::PathFor(const char* configHome, const char* home)
{
    if (configHome != nullptr && configHome[0] == '/')
        return std::string(configHome) + "/zentrel/windows.ini";
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/zentrel/windows.ini";
    return "";
}

bool SettingsFile::Read(const std::string& path, Contents* contents, std::string* problem)
{
    *contents = Contents();
    // Not blocking: whatever stands at the path is looked at before it is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A first run has no file yet: that is a success with empty contents, and `problem` is not
    // touched.
    if (fd < 0 && errno == ENOENT)
        return true;
    struct stat info;
    std::string text;
    bool whole = false; // the text was read, all of it
    // Runs on an open descriptor, so the checks and the read concern the same file even if the
    // path is replaced meanwhile. A FIFO opens without waiting for a writer and is then refused as
    // not regular. The size limit is passed to the read as well, because the file can grow after
    // fstat.
    if (fd < 0 || fstat(fd, &info) != 0) {
        *problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *problem = "not a regular file";
    } else if (size_t(info.st_size) > kLargestFile) {
        *problem = "larger than " + std::to_string(kLargestFile >> 20) + " MiB";
    } else if (!WholeFile::Read(fd, kLargestFile, &text)) {
        *problem = errno != 0 ? std::strerror(errno) : "it grew while it was read";
    } else {
        whole = true;
    }
    if (fd >= 0)
        close(fd);
    if (!whole)
        return false;
    *contents = Parse(text);
    return true;
}

bool SettingsFile::Save(const std::string& path, const std::string& text, std::string* error)
{
    // Every missing folder on the way, private to the user.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        // Goes from the top down, as a folder needs its parent first; the search starts at 1 to
        // pass over the root. EEXIST is the usual answer for folders already there. If a plain
        // file has that name, the next step fails and reports it.
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
            *error = path.substr(0, slash) + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!WholeFile::Replace(path, text, 0600)) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
