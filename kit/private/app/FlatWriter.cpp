/*
 * Splits integers into halves, low half first, down to single bytes; nothing here checks the
 * buffer's end.
 */
#include "kit/private/app/FlatWriter.h"

#include <cstring>

void FlatWriter::WriteUint8(uint8 value)
{
    *fCursor++ = char(value);
}

void FlatWriter::WriteUint16(uint16 value)
{
    WriteUint8(uint8(value));
    WriteUint8(uint8(value >> 8));
}

void FlatWriter::WriteUint32(uint32 value)
{
    WriteUint16(uint16(value));
    WriteUint16(uint16(value >> 16));
}

void FlatWriter::WriteBytes(const void* bytes, size_t count)
{
    // memcpy needs valid pointers even for zero bytes, so an empty write returns before it.
    if (count == 0)
        return;
    std::memcpy(fCursor, bytes, count);
    fCursor += count;
}
