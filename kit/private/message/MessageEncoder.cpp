/*
 * Computes the exact size of a flattened message, then writes it in one pass with no bounds tests.
 * Write relies on FlattenedSize having succeeded on the same, unchanged fields, so FieldSize and
 * WriteField must agree on every word: a change to the layout has to be made in both.
 */
#include "kit/private/message/MessageEncoder.h"

#include "kit/private/message/FlatFormat.h"
#include "kit/private/message/FlatWriter.h"

namespace kit {

using namespace kit::flat;

namespace {

size_t FieldSize(const MessageField& field)
{
    // Fixed-size fields add one 4-byte item size, others a 4-byte length per value. Strings of 2,
    // 1 and 4 bytes under a 2-byte name take 12 + 2 + 7 + 12 = 33 bytes.
    size_t size = kFieldHeaderSize + field.Name().size() + field.Bytes().size();
    if (field.IsFixedSize())
        return size + 4;
    return size + 4 * size_t(field.Count());
}

void WriteField(FlatWriter& writer, const MessageField& field)
{
    writer.WriteUint32(field.Type());
    writer.WriteUint8(field.IsFixedSize() ? kFixedSizeFlag : 0);
    writer.WriteUint8(0);
    writer.WriteUint16(uint16(field.Name().size()));
    writer.WriteUint32(uint32(field.Count()));
    if (field.IsFixedSize())
        writer.WriteUint32(uint32(field.ItemSize()));
    writer.WriteBytes(field.Name().data(), field.Name().size());
    if (field.IsFixedSize()) {
        writer.WriteBytes(field.Bytes().data(), field.Bytes().size());
        return;
    }
    for (int32 i = 0; i < field.Count(); i++) {
        std::string_view value = field.ValueAt(i);
        writer.WriteUint32(uint32(value.size()));
        writer.WriteBytes(value.data(), value.size());
    }
}

} // namespace

ssize_t MessageEncoder::FlattenedSize(const std::vector<MessageField>& fields)
{
    size_t size = kHeaderSize;
    for (const MessageField& field : fields) {
        if (RuleFor(field.Type()).kind == TypeKind::Local)
            return B_BAD_TYPE;
        size += FieldSize(field);
    }
    // This limit also ensures that the value lengths fit the uint32 words WriteField casts them
    // to.
    if (size > kMaxMessageSize)
        return B_BAD_VALUE;
    return ssize_t(size);
}

void MessageEncoder::Write(uint32 what, const std::vector<MessageField>& fields, char* buffer)
{
    FlatWriter writer(buffer);
    writer.WriteBytes(kMagic, sizeof kMagic);
    writer.WriteUint8(kVersion);
    writer.WriteUint8(0);
    writer.WriteUint16(0);
    writer.WriteUint32(what);
    writer.WriteUint32(uint32(fields.size()));
    for (const MessageField& field : fields)
        WriteField(writer, field);
}

} // namespace kit
