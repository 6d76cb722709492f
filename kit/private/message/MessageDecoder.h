// Decodes and checks flattened messages (docs/wire-format.md). Every length,
// count, type and size is checked against the bytes that are actually there
// before it is used, so that malformed input yields B_BAD_DATA and never an
// over-read or an allocation that the input does not justify.
#ifndef KIT_PRIVATE_MESSAGE_MESSAGE_DECODER_H
#define KIT_PRIVATE_MESSAGE_MESSAGE_DECODER_H

#include "kit/private/message/FlatReader.h"
#include "kit/private/message/MessageField.h"

#include <vector>

namespace kit {

class MessageDecoder {
public:
    // Decodes the message of `size` bytes at `data`, found `depth` levels
    // inside the outermost message (0 for the outermost). `what` is set only
    // on success; `fields` (whose memory is reused) is replaced by the
    // message's fields, and left empty on failure. Either may be null to
    // check the bytes only.
    static status_t Decode(const char* data, size_t size, int depth, uint32* what,
                           std::vector<MessageField>* fields);

    // Whether `data` is a well-formed value of `type` for a message `depth`
    // levels deep (a nested message value is one level deeper).
    static bool IsValidValue(type_code type, const char* data, size_t size, int depth);

private:
    MessageDecoder(const char* data, size_t size, int depth) : fReader(data, size), fDepth(depth) {}

    status_t ReadMessage(uint32* what, std::vector<MessageField>* fields);
    status_t ReadHeader(uint32* what, uint32* fieldCount);
    status_t ReadField(std::vector<MessageField>* fields);
    status_t ReadFixedValues(MessageField* field, uint32 count);
    status_t ReadVariableValues(MessageField* field, uint32 count);

    FlatReader fReader;
    int fDepth;
};

} // namespace kit

#endif
