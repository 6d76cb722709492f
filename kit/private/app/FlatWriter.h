// Writes little-endian data into a buffer that the caller has sized for it
// beforehand (the encoder computes the exact size first).
#ifndef KIT_PRIVATE_APP_FLAT_WRITER_H
#define KIT_PRIVATE_APP_FLAT_WRITER_H

#include <SupportDefs.h>

class FlatWriter {
public:
    explicit FlatWriter(char* buffer) : fCursor(buffer) {}

    void WriteUint8(uint8 value);
    void WriteUint16(uint16 value);
    void WriteUint32(uint32 value);
    void WriteBytes(const void* bytes, size_t count);

private:
    char* fCursor;
};

#endif
