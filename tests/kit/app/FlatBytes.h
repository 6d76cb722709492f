// Builds flattened messages byte by byte, so that tests can write both valid
// and deliberately broken input without going through the encoder.
#ifndef ZENTREL_TESTS_FLAT_BYTES_H
#define ZENTREL_TESTS_FLAT_BYTES_H

#include <SupportDefs.h>

#include <cstring>
#include <string>

class FlatBytes {
public:
    FlatBytes& U8(uint8 value)
    {
        fBytes.push_back(char(value));
        return *this;
    }
    FlatBytes& U16(uint16 value) { return U8(uint8(value)).U8(uint8(value >> 8)); }
    FlatBytes& U32(uint32 value) { return U16(uint16(value)).U16(uint16(value >> 16)); }
    FlatBytes& Raw(const std::string& bytes)
    {
        fBytes += bytes;
        return *this;
    }
    // The message header: magic, version 1, no flags, `what`, field count.
    FlatBytes& Header(uint32 what, uint32 fieldCount)
    {
        return Raw("KMSG").U8(1).U8(0).U16(0).U32(what).U32(fieldCount);
    }
    // A field header; itemSize is written only for a fixed-size field.
    FlatBytes& Field(uint32 type, bool fixedSize, const std::string& name, uint32 count,
                     uint32 itemSize = 0)
    {
        U32(type).U8(fixedSize ? 1 : 0).U8(0).U16(uint16(name.size())).U32(count);
        if (fixedSize)
            U32(itemSize);
        return Raw(name);
    }
    // One value of a variable-size field: its length, then its bytes.
    FlatBytes& Value(const std::string& bytes) { return U32(uint32(bytes.size())).Raw(bytes); }

    const std::string& Bytes() const { return fBytes; }

private:
    std::string fBytes;
};

#endif
