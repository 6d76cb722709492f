/*
 * Builds integers from bytes taken through ReadBytes, which alone checks the bounds and moves the
 * cursor.
 */
#include "kit/private/app/FlatReader.h"

bool FlatReader::ReadUint8(uint8* value)
{
    const char* bytes;
    if (!ReadBytes(1, &bytes))
        return false;
    *value = uint8(bytes[0]);
    return true;
}

bool FlatReader::ReadUint16(uint16* value)
{
    // The bytes 34 12 give 0x1234; each passes through uint8 first, since a signed char would
    // extend its sign over the higher bits.
    const char* bytes;
    if (!ReadBytes(2, &bytes))
        return false;
    *value = uint16(uint8(bytes[0]) | uint8(bytes[1]) << 8);
    return true;
}

bool FlatReader::ReadUint32(uint32* value)
{
    const char* bytes;
    if (!ReadBytes(4, &bytes))
        return false;
    *value = uint32(uint8(bytes[0])) | uint32(uint8(bytes[1])) << 8 |
             uint32(uint8(bytes[2])) << 16 | uint32(uint8(bytes[3])) << 24;
    return true;
}

bool FlatReader::ReadBytes(size_t count, const char** bytes)
{
    if (count > Remaining())
        return false;
    *bytes = fCursor;
    fCursor += count;
    return true;
}
