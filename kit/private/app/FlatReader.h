// A bounds-checked cursor over a byte range holding little-endian data. Every
// read fails, without moving, when fewer bytes remain than it needs.
#ifndef KIT_PRIVATE_APP_FLAT_READER_H
#define KIT_PRIVATE_APP_FLAT_READER_H

#include <SupportDefs.h>

class FlatReader {
public:
    FlatReader(const char* data, size_t size) : fCursor(data), fEnd(data + size) {}

    size_t Remaining() const { return size_t(fEnd - fCursor); }

    bool ReadUint8(uint8* value);
    bool ReadUint16(uint16* value);
    bool ReadUint32(uint32* value);
    // Points `bytes` at the next `count` bytes and skips them.
    bool ReadBytes(size_t count, const char** bytes);

private:
    const char* fCursor;
    const char* fEnd;
};

#endif
