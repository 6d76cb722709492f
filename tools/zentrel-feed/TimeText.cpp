#include "TimeText.h"

#include <cctype>

namespace tools::feed {

namespace {

// Reads a run of `least` to `most` digits at `at`; false when there is none.
bool Digits(std::string_view text, size_t* at, size_t least, size_t most)
{
    size_t count = 0;
    while (*at < text.size() && count < most &&
           std::isdigit(static_cast<unsigned char>(text[*at]))) {
        (*at)++;
        count++;
    }
    return count >= least;
}

bool Char(std::string_view text, size_t* at, char c)
{
    if (*at >= text.size() || text[*at] != c)
        return false;
    (*at)++;
    return true;
}

// H:MM, HH:MM:SS and fractions of a second.
bool TimeOfDay(std::string_view text, size_t* at)
{
    if (!Digits(text, at, 1, 2) || !Char(text, at, ':') || !Digits(text, at, 2, 2))
        return false;
    if (Char(text, at, ':') && !Digits(text, at, 2, 2))
        return false;
    if (Char(text, at, '.') || Char(text, at, ','))
        return Digits(text, at, 1, 9);
    return true;
}

// YYYY-MM-DD, NN/NN/NN(NN), NN.NN.NNNN.
bool Date(std::string_view text, size_t* at)
{
    const size_t start = *at;
    if (Digits(text, at, 4, 4) && Char(text, at, '-'))
        return Digits(text, at, 2, 2) && Char(text, at, '-') && Digits(text, at, 2, 2);
    for (const char separator : {'/', '.'}) {
        *at = start;
        if (Digits(text, at, 1, 2) && Char(text, at, separator) && Digits(text, at, 1, 2) &&
            Char(text, at, separator) && Digits(text, at, 2, 4))
            return separator == '/' || *at - start >= 8;
    }
    return false;
}

// Z, +HH:MM, -HHMM or nothing.
bool Zone(std::string_view text, size_t* at)
{
    if (Char(text, at, 'Z'))
        return true;
    if (!Char(text, at, '+') && !Char(text, at, '-'))
        return true;
    if (!Digits(text, at, 2, 2))
        return false;
    Char(text, at, ':');
    return Digits(text, at, 2, 2);
}

bool EqualsFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

} // namespace

bool IsTimeText(std::string_view text)
{
    size_t at = 0;
    if (TimeOfDay(text, &at))
        return at == text.size();
    at = 0;
    if (!Date(text, &at))
        return false;
    if (at == text.size())
        return true;
    if (!Char(text, &at, 'T') && !Char(text, &at, ' '))
        return false;
    return TimeOfDay(text, &at) && Zone(text, &at) && at == text.size();
}

bool IsMeridiem(std::string_view text)
{
    return EqualsFolded(text, "am") || EqualsFolded(text, "pm");
}

bool IsTimeName(std::string_view name)
{
    for (std::string_view known : {"time", "timestamp", "ts", "epoch", "date", "datetime"})
        if (EqualsFolded(name, known))
            return true;
    return name.ends_with(".time");
}

} // namespace tools::feed
