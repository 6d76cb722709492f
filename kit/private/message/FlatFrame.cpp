/*
 * Puts a length prefix before a flattened message and takes it off again. Append gets the size
 * first, so that prefix and body are written straight into the grown buffer; Decode judges the
 * prefix before Unflatten sees the body.
 */
#include "kit/private/message/FlatFrame.h"

#include <Message.h>

#include "kit/private/message/FlatFormat.h"

namespace kit {

using namespace kit::flat;

status_t FlatFrame::Append(const BMessage& message, std::vector<char>* out)
{
    ssize_t size = message.FlattenedSize();
    if (size < 0)
        return status_t(size);
    // An offset, not a pointer, because resize may move the buffer.
    size_t start = out->size();
    out->resize(start + kFramePrefixSize + size_t(size));
    WriteLength(out->data() + start, uint32(size));
    status_t status = message.Flatten(out->data() + start + kFramePrefixSize, size);
    if (status != B_OK)
        out->resize(start);
    return status;
}

status_t FlatFrame::Decode(const char* data, size_t size, BMessage* message, size_t* consumed)
{
    *consumed = 0;
    if (size < kFramePrefixSize)
        return B_WOULD_BLOCK;
    size_t length = ReadLength(data);
    // Tested before the wait for more bytes, so a length of 8, less than the header's 16, fails at
    // once.
    if (length < kHeaderSize || length > kMaxMessageSize)
        return B_BAD_DATA;
    if (size - kFramePrefixSize < length)
        return B_WOULD_BLOCK;
    if (message->Unflatten(data + kFramePrefixSize, ssize_t(length)) != B_OK)
        return B_BAD_DATA;
    *consumed = kFramePrefixSize + length;
    return B_OK;
}

uint32 FlatFrame::ReadLength(const char* prefix)
{
    const auto* bytes = reinterpret_cast<const uint8*>(prefix);
    return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 |
           uint32(bytes[3]) << 24;
}

void FlatFrame::WriteLength(char* prefix, uint32 length)
{
    // Lowest byte first: 0x0102 is stored as 02 01 00 00.
    for (size_t i = 0; i < kFramePrefixSize; i++)
        prefix[i] = char(uint8(length >> (8 * i)));
}

} // namespace kit
