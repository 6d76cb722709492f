/*
 * Counts distinct names in a set and rewrites the label only when a name is new. Once the set is
 * full, further names are dropped unexamined, which bounds its memory.
 */
#include "RefusedNames.h"

RefusedNames::RefusedNames(BRect frame) : BStringView(frame, "refused_names", "") {}

void RefusedNames::Refuse(const char* name)
{
    if (names.size() < kMostCounted && names.emplace(name).second)
        SetText(Text(names.size()).c_str());
}

std::string RefusedNames::Text(size_t count)
{
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); i++) {
        // 2345 becomes "2 345": three digits remain at i = 1.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    const bool capped = count >= kMostCounted;
    return "+" + grouped + (capped ? "+" : "") + (count == 1 ? " name" : " names") + " refused";
}
