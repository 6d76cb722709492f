// Frames: how flattened messages travel over a byte stream. A frame is a
// little-endian uint32 length followed by exactly that many bytes, one
// flattened message (docs/wire-format.md). The length is checked against the
// format's limits before anything is read or allocated for it.
#ifndef KIT_PRIVATE_MESSAGE_FLAT_FRAME_H
#define KIT_PRIVATE_MESSAGE_FLAT_FRAME_H

#include <SupportDefs.h>

#include <vector>

class BMessage;

namespace kit {

class FlatFrame {
public:
    // Appends one frame holding `message` to `out`; on error (the message
    // holds a pointer or is too large) `out` is unchanged.
    static status_t Append(const BMessage& message, std::vector<char>* out);

    // Decodes the frame at the start of `size` bytes:
    //   B_OK: `message` holds it and `consumed` is the frame's size;
    //   B_WOULD_BLOCK: the bytes end inside the frame; `consumed` is 0;
    //   B_BAD_DATA: the length is out of bounds or the message is malformed,
    //   so the stream cannot be trusted any further.
    static status_t Decode(const char* data, size_t size, BMessage* message, size_t* consumed);

    static uint32 ReadLength(const char* prefix);
    static void WriteLength(char* prefix, uint32 length);
};

} // namespace kit

#endif
