#include "kit/private/message/FlatFrameReader.h"

#include "kit/private/message/FlatFrame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kit {

namespace {

// A buffer up to this size is kept for the next frames.
const size_t kKeptCapacity = size_t(1) << 20;

} // namespace

FlatFrameReader::~FlatFrameReader()
{
    Free();
}

void FlatFrameReader::Feed(const void* bytes, size_t size)
{
    if (fError != B_OK || size == 0)
        return;
    std::memcpy(Space(size), bytes, size);
    Fed(size);
}

char* FlatFrameReader::Space(size_t size)
{
    MakeRoom(size);
    return fData + fSize;
}

void FlatFrameReader::Fed(size_t count)
{
    if (fError == B_OK)
        fSize += std::min(count, Spare());
}

// Drops the consumed prefix before it outgrows what is still pending, then
// grows the buffer to hold `size` more bytes: at least twice over, so that
// a frame fed in small pieces is moved a few times only.
void FlatFrameReader::MakeRoom(size_t size)
{
    if (fStart > 0 && fStart >= Buffered()) {
        std::memmove(fData, fData + fStart, Buffered());
        fSize -= fStart;
        fStart = 0;
    }
    const size_t needed = fSize + size;
    if (needed <= fCapacity)
        return;
    const size_t grown = std::max(needed, 2 * fCapacity);
    void* moved = std::realloc(fData, grown);
    if (moved == nullptr)
        throw std::bad_alloc();
    fData = static_cast<char*>(moved);
    fCapacity = grown;
}

status_t FlatFrameReader::Next(BMessage* message)
{
    if (fError != B_OK)
        return fError;
    size_t consumed;
    status_t status = FlatFrame::Decode(fData + fStart, Buffered(), message, &consumed);
    if (status == B_BAD_DATA) {
        fError = status;
        Free();
        return status;
    }
    fStart += consumed;
    if (consumed > 0 && fStart == fSize)
        Drained(consumed);
    return status;
}

size_t FlatFrameReader::FrameSize() const
{
    const size_t kPrefix = sizeof(uint32);
    if (Buffered() < kPrefix)
        return 0;
    return kPrefix + FlatFrame::ReadLength(fData + fStart);
}

bool FlatFrameReader::KeepsLarge() const
{
    return Buffered() == 0 && fCapacity > kKeptCapacity;
}

void FlatFrameReader::Release()
{
    if (KeepsLarge())
        Free();
}

// Every frame is taken out; `lastFrame` is the size of the last.
void FlatFrameReader::Drained(size_t lastFrame)
{
    fStart = 0;
    fSize = 0;
    if (lastFrame <= kKeptCapacity)
        Release();
}

void FlatFrameReader::Free()
{
    std::free(fData);
    fData = nullptr;
    fSize = fCapacity = fStart = 0;
}

} // namespace kit
