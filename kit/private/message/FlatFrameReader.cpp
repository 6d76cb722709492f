#include "kit/private/message/FlatFrameReader.h"

#include "kit/private/message/FlatFrame.h"

namespace kit {

namespace {

// A buffer up to this size is kept for the next frames.
const size_t kKeptCapacity = size_t(1) << 20;

} // namespace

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
    if (fStart == fBuffer.size())
        Drained();
    return status;
}

size_t FlatFrameReader::FrameSize() const
{
    const size_t kPrefix = sizeof(uint32);
    if (Buffered() < kPrefix)
        return 0;
    return kPrefix + FlatFrame::ReadLength(fBuffer.data() + fStart);
}

void FlatFrameReader::Drained()
{
    fStart = 0;
    if (fBuffer.capacity() > kKeptCapacity)
        std::vector<char>().swap(fBuffer);
    else
        fBuffer.clear();
}

} // namespace kit
