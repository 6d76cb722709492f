// A bounds-checked cursor over a byte range holding little-endian data. Every
// read fails, without moving, when fewer bytes remain than it needs. Inline:
// the decoder calls these for every header word.
#ifndef KIT_PRIVATE_MESSAGE_FLAT_READER_H
#define KIT_PRIVATE_MESSAGE_FLAT_READER_H

#include <SupportDefs.h>

namespace kit {

class FlatReader {
public:
    FlatReader(const char* data, size_t size) : fCursor(data), fEnd(data + size) {}

    size_t Remaining() const { return size_t(fEnd - fCursor); }

    // Points `bytes` at the next `count` bytes and skips them.
    bool ReadBytes(size_t count, const char** bytes)
    {
        if (count > Remaining())
            return false;
        *bytes = fCursor;
        fCursor += count;
        return true;
    }

    bool ReadUint8(uint8* value)
    {
        const char* bytes;
        if (!ReadBytes(1, &bytes))
            return false;
        *value = Byte(bytes, 0);
        return true;
    }

    bool ReadUint16(uint16* value)
    {
        const char* bytes;
        if (!ReadBytes(2, &bytes))
            return false;
        *value = uint16(Byte(bytes, 0) | Byte(bytes, 1) << 8);
        return true;
    }

    bool ReadUint32(uint32* value)
    {
        const char* bytes;
        if (!ReadBytes(4, &bytes))
            return false;
        *value = uint32(Byte(bytes, 0)) | uint32(Byte(bytes, 1)) << 8 |
                 uint32(Byte(bytes, 2)) << 16 | uint32(Byte(bytes, 3)) << 24;
        return true;
    }

private:
    static uint8 Byte(const char* bytes, size_t index) { return uint8(bytes[index]); }

    const char* fCursor;
    const char* fEnd;
};

} // namespace kit

#endif
