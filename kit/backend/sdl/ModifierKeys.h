// The kit's modifier bits from a native mask of held keys (SDL's or X's),
// given the native bit of each key.
#ifndef KIT_BACKEND_SDL_MODIFIER_KEYS_H
#define KIT_BACKEND_SDL_MODIFIER_KEYS_H

#include "kit/backend/Display.h"

#include <initializer_list>

namespace kit {

struct ModifierBit {
    uint32 native;
    ModifierKey kit;
};

inline uint32 KitModifiers(uint32 held, std::initializer_list<ModifierBit> bits)
{
    uint32 modifiers = 0;
    for (const ModifierBit& bit : bits) {
        if ((held & bit.native) != 0)
            modifiers |= bit.kit;
    }
    return modifiers;
}

} // namespace kit

#endif
