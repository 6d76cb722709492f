// Reassembles frames from a byte stream that arrives in pieces of any size:
// feed it what was read (or read straight into its buffer: Space, Fed), then
// take out every complete message. Memory grows only with the bytes fed in,
// never with a length a peer announces. A large buffer is given back once
// every frame in it has been taken out, unless the last of them was large:
// then it is kept for a next large frame, until Release().
#ifndef KIT_PRIVATE_MESSAGE_FLAT_FRAME_READER_H
#define KIT_PRIVATE_MESSAGE_FLAT_FRAME_READER_H

#include <SupportDefs.h>

#include <cstddef>

class BMessage;

namespace kit {

class FlatFrameReader {
public:
    FlatFrameReader() = default;
    FlatFrameReader(const FlatFrameReader&) = delete;
    FlatFrameReader& operator=(const FlatFrameReader&) = delete;
    ~FlatFrameReader();

    void Feed(const void* bytes, size_t size);
    // Room for `size` more bytes after those buffered, to be read into in
    // place; Fed(count) then takes in the first `count` of them. The room
    // is the caller's read, never what a frame announces.
    char* Space(size_t size);
    void Fed(size_t count);

    // B_OK with the next message; B_WOULD_BLOCK until more bytes arrive;
    // B_BAD_DATA once the stream is corrupt, and from then on.
    status_t Next(BMessage* message);

    // Bytes fed in and not yet taken out as messages.
    size_t Buffered() const { return fSize - fStart; }
    // Bytes of memory the reader holds.
    size_t Held() const { return fCapacity; }
    // Bytes that fit after those buffered with no growth.
    size_t Spare() const { return fCapacity - fSize; }
    // The size of the frame begun, its length prefix included, once the
    // prefix is in; 0 before.
    size_t FrameSize() const;
    // Holds a large buffer, empty, kept after a large frame.
    bool KeepsLarge() const;
    // Gives back a large buffer kept after a large frame.
    void Release();

private:
    void MakeRoom(size_t size);
    void Drained(size_t lastFrame);
    void Free();

    char* fData = nullptr;
    size_t fSize = 0;     // bytes in fData
    size_t fCapacity = 0; // bytes fData holds
    size_t fStart = 0;    // where the next frame begins
    status_t fError = B_OK;
};

} // namespace kit

#endif
