// Writes little-endian data into a buffer that the caller has sized for it
// beforehand (the encoder computes the exact size first). Inline, like
// FlatReader: it runs for every header word.
#ifndef KIT_PRIVATE_MESSAGE_FLAT_WRITER_H
#define KIT_PRIVATE_MESSAGE_FLAT_WRITER_H

#include <SupportDefs.h>

#include <cstring>

namespace kit {

class FlatWriter {
public:
    explicit FlatWriter(char* buffer) : fCursor(buffer) {}

    void WriteUint8(uint8 value) { *fCursor++ = char(value); }

    void WriteUint16(uint16 value)
    {
        WriteUint8(uint8(value));
        WriteUint8(uint8(value >> 8));
    }

    void WriteUint32(uint32 value)
    {
        WriteUint16(uint16(value));
        WriteUint16(uint16(value >> 16));
    }

    void WriteBytes(const void* bytes, size_t count)
    {
        if (count == 0)
            return;
        std::memcpy(fCursor, bytes, count);
        fCursor += count;
    }

private:
    char* fCursor;
};

} // namespace kit

#endif
