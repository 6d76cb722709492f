/*
 * Turns flattened bytes into MessageField objects, or only checks them, in one forward pass.
 * Decode sets a decoder on the bytes; ReadMessage takes the header and then field after field,
 * whose values are read as one block when fixed-size and one by one otherwise. A nested message
 * goes from IsValidValue back into Decode, one level deeper: it is checked in full but stored as
 * plain bytes. The first failure ends the pass.
 */
#include "kit/private/message/MessageDecoder.h"

#include "kit/private/message/FlatFormat.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kit {

using namespace kit::flat;

namespace {

// Up to 16 fields are compared pair by pair, at most 120 comparisons. Above that the names are
// sorted, which brings equal ones side by side and avoids quadratic time on a message with very
// many fields.
bool HasDuplicateNames(const std::vector<MessageField>& fields)
{
    const size_t kPairwiseLimit = 16;
    if (fields.size() <= kPairwiseLimit) {
        for (size_t i = 0; i < fields.size(); i++) {
            for (size_t j = i + 1; j < fields.size(); j++) {
                if (fields[i].Name() == fields[j].Name())
                    return true;
            }
        }
        return false;
    }
    std::vector<std::string_view> names;
    names.reserve(fields.size());
    for (const MessageField& field : fields)
        names.push_back(field.Name());
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

bool IsValidString(const char* data, size_t size)
{
    // The terminator belongs to the value, so an empty string has size 1 and size 0 is refused,
    // before size - 1 could wrap. The search leaves out the last byte and so finds only a NUL
    // inside.
    return size >= 1 && data[size - 1] == '\0' && std::memchr(data, '\0', size - 1) == nullptr;
}

bool AreValidBools(const char* data, size_t size)
{
    // Reading any other byte as a C++ bool would be undefined behaviour.
    return std::all_of(data, data + size, [](char byte) { return byte == 0 || byte == 1; });
}

// Whether a field of this kind may (or must) be fixed-size on the wire.
bool FixedFlagFits(TypeKind kind, bool fixedSize)
{
    switch (kind) {
    case TypeKind::Fixed:
        return fixedSize;
    case TypeKind::Raw:
        return true;
    case TypeKind::String:
    case TypeKind::Message:
        return !fixedSize;
    // Local ends up here too, so a pointer field is refused on the wire whatever its flag says.
    default:
        return false;
    }
}

} // namespace

status_t MessageDecoder::Decode(const char* data, size_t size, int depth, uint32* what,
                                std::vector<MessageField>* fields)
{
    // The depth test bounds the recursion through IsValidValue: depth 32 is still decoded, 33 is
    // not.
    if (data == nullptr || depth > kMaxNesting || size > kMaxMessageSize)
        return B_BAD_DATA;
    // ReadHeader fills this before the fields are checked, so it reaches `what` only after all of
    // them have passed.
    uint32 decodedWhat;
    std::vector<MessageField> checkedOnly;
    // Even a mere check collects the fields, because the search for duplicate names needs them
    // all.
    std::vector<MessageField>* decoded = fields != nullptr ? fields : &checkedOnly;
    decoded->clear();
    MessageDecoder decoder(data, size, depth);
    const status_t status = decoder.ReadMessage(&decodedWhat, decoded);
    if (status != B_OK) {
        decoded->clear();
        return status;
    }
    if (what != nullptr)
        *what = decodedWhat;
    return B_OK;
}

bool MessageDecoder::IsValidValue(type_code type, const char* data, size_t size, int depth)
{
    TypeRule rule = RuleFor(type);
    switch (rule.kind) {
    case TypeKind::Fixed:
    case TypeKind::Local:
        // Local passes on its size alone; ReadField has already refused such a field when the
        // bytes come from the wire.
        return size == rule.size && (type != B_BOOL_TYPE || AreValidBools(data, size));
    case TypeKind::Raw:
        return true;
    case TypeKind::String:
        return IsValidString(data, size);
    case TypeKind::Message:
        return Decode(data, size, depth + 1, nullptr, nullptr) == B_OK;
    default:
        return false;
    }
}

status_t MessageDecoder::ReadMessage(uint32* what, std::vector<MessageField>* fields)
{
    uint32 fieldCount;
    status_t status = ReadHeader(what, &fieldCount);
    if (status != B_OK)
        return status;
    // Every field takes at least a field header: a count that cannot fit is
    // refused. Memory grows with the fields actually read, not the count.
    if (fieldCount > fReader.Remaining() / kFieldHeaderSize)
        return B_BAD_DATA;
    const uint32 kReserveLimit = 16;
    fields->reserve(std::min(fieldCount, kReserveLimit));
    for (uint32 i = 0; i < fieldCount; i++) {
        status = ReadField(fields);
        if (status != B_OK)
            return status;
    }
    // The fields must use up the bytes exactly; anything left over makes the message malformed.
    if (fReader.Remaining() != 0 || HasDuplicateNames(*fields))
        return B_BAD_DATA;
    return B_OK;
}

status_t MessageDecoder::ReadHeader(uint32* what, uint32* fieldCount)
{
    const char* magic;
    uint8 version, flags;
    uint16 reserved;
    if (!fReader.ReadBytes(sizeof kMagic, &magic) || !fReader.ReadUint8(&version) ||
        !fReader.ReadUint8(&flags) || !fReader.ReadUint16(&reserved) || !fReader.ReadUint32(what) ||
        !fReader.ReadUint32(fieldCount))
        return B_BAD_DATA;
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0 || version != kVersion || flags != 0 ||
        reserved != 0)
        return B_BAD_DATA;
    return B_OK;
}

status_t MessageDecoder::ReadField(std::vector<MessageField>* fields)
{
    uint32 type, count, itemSize = 0;
    uint8 flags, reserved;
    uint16 nameLength;
    if (!fReader.ReadUint32(&type) || !fReader.ReadUint8(&flags) || !fReader.ReadUint8(&reserved) ||
        !fReader.ReadUint16(&nameLength) || !fReader.ReadUint32(&count))
        return B_BAD_DATA;
    bool fixedSize = (flags & kFixedSizeFlag) != 0;
    TypeRule rule = RuleFor(type);
    // The count must fit the int32 that AppendRun takes, and a field without values is not
    // allowed.
    if ((flags & ~kFixedSizeFlag) != 0 || reserved != 0 || !FixedFlagFits(rule.kind, fixedSize) ||
        count == 0 || count > uint32(INT32_MAX))
        return B_BAD_DATA;
    // The item size is on the wire only when the flag is set. Zero is refused because the values
    // would then take no bytes, and any count would seem to fit.
    if (fixedSize && (!fReader.ReadUint32(&itemSize) || itemSize == 0 ||
                      (rule.kind == TypeKind::Fixed && itemSize != rule.size)))
        return B_BAD_DATA;
    const char* name;
    if (!fReader.ReadBytes(nameLength, &name) || std::memchr(name, '\0', nameLength) != nullptr)
        return B_BAD_DATA;
    fields->emplace_back(std::string_view(name, nameLength), type, itemSize);
    // The field is already in the vector, so a failure here leaves it half filled until Decode
    // clears them all.
    return fixedSize ? ReadFixedValues(&fields->back(), count)
                     : ReadVariableValues(&fields->back(), count);
}

status_t MessageDecoder::ReadFixedValues(MessageField* field, uint32 count)
{
    // Multiplied in 64 bits: 65536 values of 65536 bytes would wrap to 0 in 32 bits and pass the
    // test below.
    uint64 total = uint64(count) * field->ItemSize();
    const char* block;
    if (total > fReader.Remaining() || !fReader.ReadBytes(size_t(total), &block))
        return B_BAD_DATA;
    if (field->Type() == B_BOOL_TYPE && !AreValidBools(block, size_t(total)))
        return B_BAD_DATA;
    field->AppendRun(block, int32(count));
    return B_OK;
}

status_t MessageDecoder::ReadVariableValues(MessageField* field, uint32 count)
{
    // Nothing is reserved for `count`. Each value takes at least its 4-byte length, so a count
    // that is too high runs out of bytes and fails.
    for (uint32 i = 0; i < count; i++) {
        uint32 length;
        const char* value;
        if (!fReader.ReadUint32(&length) || !fReader.ReadBytes(length, &value) ||
            !IsValidValue(field->Type(), value, length, fDepth))
            return B_BAD_DATA;
        field->Append(value, length);
    }
    return B_OK;
}

} // namespace kit
