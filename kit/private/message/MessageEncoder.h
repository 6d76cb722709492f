// Encodes a message's fields in the flattened format (docs/wire-format.md).
#ifndef KIT_PRIVATE_MESSAGE_MESSAGE_ENCODER_H
#define KIT_PRIVATE_MESSAGE_MESSAGE_ENCODER_H

#include "kit/private/message/MessageField.h"

#include <vector>

namespace kit {

class MessageEncoder {
public:
    // The exact flattened size; B_BAD_TYPE when a field holds pointers,
    // B_BAD_VALUE when the result would exceed the format's maximum size.
    static ssize_t FlattenedSize(const std::vector<MessageField>& fields);
    // Writes FlattenedSize() bytes, which must have succeeded, to `buffer`.
    static void Write(uint32 what, const std::vector<MessageField>& fields, char* buffer);
};

} // namespace kit

#endif
