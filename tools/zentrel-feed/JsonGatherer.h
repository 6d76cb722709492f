// Gathers a JSON value spread over lines (pretty-printed, as `jq .` writes
// it): from a line that opens more brackets than it closes and ends with an
// opening one, to the line that closes the last one; strings and their
// escapes are read past. A line that holds a whole value (or a broken one)
// is not copied.
#ifndef ZENTREL_FEED_JSON_GATHERER_H
#define ZENTREL_FEED_JSON_GATHERER_H

#include <string>
#include <string_view>

namespace tools::feed {

class JsonGatherer {
public:
    // A value longer than this is dropped.
    static constexpr size_t kMaxBytes = size_t(1) << 24;

    enum class Got { Whole, More, TooLong };

    bool Gathering() const { return fDepth > 0; }
    // Takes the next line; when the value is whole, it is in `value` (the
    // line itself, or what was gathered), valid until the next Add.
    Got Add(std::string_view line, std::string_view* value);
    // Forgets what was gathered; the number of lines it held.
    size_t Drop();

private:
    void Scan(std::string_view line);

    std::string fText;
    std::string fDone; // the last whole value gathered
    size_t fLines = 0;
    int fDepth = 0;
    bool fInString = false;
    bool fEscaped = false;
};

} // namespace tools::feed

#endif
