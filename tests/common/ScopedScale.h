// The display draws at another scale ("2", "1.5") while this lives, and at 1
// again afterwards. Only while no window is open: a window keeps the scale
// it was made at.
#ifndef ZENTREL_TESTS_SCOPED_SCALE_H
#define ZENTREL_TESTS_SCOPED_SCALE_H

#include "kit/backend/Display.h"

namespace test {

class ScopedScale {
public:
    explicit ScopedScale(const char* scale)
    {
        kit::Display::Get().SetScale(kit::PixelScale::Parse(scale).value_or(kit::PixelScale()));
    }
    ~ScopedScale() { kit::Display::Get().SetScale(kit::PixelScale()); }
    ScopedScale(const ScopedScale&) = delete;
    ScopedScale& operator=(const ScopedScale&) = delete;
};

} // namespace test

#endif
