// Fuzzes the file of remembered windows: any bytes parse without harm into
// at most the ids and bytes the file may hold; what they hold writes back
// into a file that parses to exactly the same windows with nothing ignored;
// and any text escapes into a form free of line breaks, brackets and '='
// that unescapes to the same bytes.
#include "window/SettingsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SettingsFile::Contents read = SettingsFile::Parse(text);
    Check(read.windows.size() <= SettingsFile::kMostIds);
    Check((read.ignored == 0) == read.problem.empty());
    const std::string written = SettingsFile::Write(read.windows);
    Check(written.size() <= SettingsFile::kLargestFile);
    const SettingsFile::Contents again = SettingsFile::Parse(written);
    Check(again.ignored == 0 && again.windows == read.windows);

    const std::string escaped = SettingsFile::Escape(text);
    for (unsigned char c : escaped)
        Check(c >= 0x20 && c != 0x7f && c != '[' && c != ']' && c != '=');
    std::string plain;
    Check(SettingsFile::Unescape(escaped, &plain) && plain == text);
    return 0;
}
