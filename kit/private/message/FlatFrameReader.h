// Reassembles frames from a byte stream that arrives in pieces of any size:
// feed it what was read, then take out every complete message. Memory grows
// only with the bytes fed in, never with a length a peer announces, and a
// large buffer is given back once every frame in it has been taken out.
#ifndef KIT_PRIVATE_MESSAGE_FLAT_FRAME_READER_H
#define KIT_PRIVATE_MESSAGE_FLAT_FRAME_READER_H

#include <SupportDefs.h>

#include <vector>

class BMessage;

namespace kit {

class FlatFrameReader {
public:
    void Feed(const void* bytes, size_t size);

    // B_OK with the next message; B_WOULD_BLOCK until more bytes arrive;
    // B_BAD_DATA once the stream is corrupt, and from then on.
    status_t Next(BMessage* message);

    // Bytes fed in and not yet taken out as messages.
    size_t Buffered() const { return fBuffer.size() - fStart; }
    // Bytes of memory the reader holds.
    size_t Held() const { return fBuffer.capacity(); }
    // The size of the frame begun, its length prefix included, once the
    // prefix is in; 0 before.
    size_t FrameSize() const;

private:
    void Drained();

    std::vector<char> fBuffer;
    size_t fStart = 0; // where the next frame begins
    status_t fError = B_OK;
};

} // namespace kit

#endif
