// RefusedNames: the last row of a window whose probe set is full, "+N names
// refused". The distinct names are counted exactly up to kMostCounted, and
// the row says "10 000+" beyond; no sample of them is kept.
#ifndef ZENTREL_REFUSED_NAMES_H
#define ZENTREL_REFUSED_NAMES_H

#include <StringView.h>

#include <string>
#include <unordered_set>

class RefusedNames : public BStringView {
public:
    static constexpr size_t kMostCounted = 10000;

    explicit RefusedNames(BRect frame);

    void Refuse(const char* name);

    // "+1 name refused", "+2 345 names refused", "+10 000+ names refused".
    static std::string Text(size_t count);

private:
    std::unordered_set<std::string> names;
};

#endif
