#include "kit/private/message/FlatFrameReader.h"

#include "kit/private/message/FlatFrame.h"

namespace kit {

void FlatFrameReader::Feed(const void* bytes, size_t size)
{
    if (fError != B_OK || size == 0)
        return;
    // Drop the consumed prefix before it outgrows what is still pending.
    if (fStart > 0 && fStart >= Buffered()) {
        fBuffer.erase(fBuffer.begin(), fBuffer.begin() + ptrdiff_t(fStart));
        fStart = 0;
    }
    const char* chars = static_cast<const char*>(bytes);
    fBuffer.insert(fBuffer.end(), chars, chars + size);
}

status_t FlatFrameReader::Next(BMessage* message)
{
    if (fError != B_OK)
        return fError;
    size_t consumed;
    status_t status = FlatFrame::Decode(fBuffer.data() + fStart, Buffered(), message, &consumed);
    if (status == B_BAD_DATA) {
        fError = status;
        fBuffer.clear();
        fStart = 0;
        return status;
    }
    fStart += consumed;
    return status;
}

} // namespace kit
