// Constants and type rules of the flattened message format
// (docs/wire-format.md). Shared by the encoder, the decoder, BMessage and the
// frame helpers.
#ifndef KIT_PRIVATE_MESSAGE_FLAT_FORMAT_H
#define KIT_PRIVATE_MESSAGE_FLAT_FORMAT_H

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <bit>

namespace kit::flat {

// Values are kept in host order in memory and copied as they are to the
// little-endian wire; a big-endian port would have to swap them per type.
static_assert(std::endian::native == std::endian::little, "the kit assumes a little-endian host");

inline constexpr char kMagic[4] = {'K', 'M', 'S', 'G'};
inline constexpr uint8 kVersion = 1;

// magic, version, flags, reserved (2), what, field count
inline constexpr size_t kHeaderSize = 16;
// type, flags, reserved, name length, value count
inline constexpr size_t kFieldHeaderSize = 12;
inline constexpr uint8 kFixedSizeFlag = 0x01;

inline constexpr size_t kMaxMessageSize = size_t(64) << 20;
inline constexpr size_t kMaxNameLength = 0xffff;
// Messages nested inside the outermost one, at most.
inline constexpr int kMaxNesting = 32;

// A frame is a little-endian uint32 length, then that many bytes of message.
inline constexpr size_t kFramePrefixSize = 4;

enum class TypeKind {
    Invalid, // not a field type
    Fixed,   // every value has the type's size
    Raw,     // fixed-size or not, as the field was created
    String,  // NUL-terminated, no NUL inside
    Message, // a flattened message
    Local,   // a pointer: valid in memory, never flattened
};

struct TypeRule {
    TypeKind kind;
    size_t size; // of one value, for Fixed and Local
};

constexpr TypeRule RuleFor(type_code type)
{
    switch (type) {
    case B_BOOL_TYPE:
    case B_CHAR_TYPE:
    case B_INT8_TYPE:
    case B_UINT8_TYPE:
        return {TypeKind::Fixed, 1};
    case B_INT16_TYPE:
    case B_UINT16_TYPE:
        return {TypeKind::Fixed, 2};
    case B_INT32_TYPE:
    case B_UINT32_TYPE:
    case B_FLOAT_TYPE:
    case B_RGB_COLOR_TYPE:
        return {TypeKind::Fixed, 4};
    case B_INT64_TYPE:
    case B_UINT64_TYPE:
    case B_DOUBLE_TYPE:
    case B_POINT_TYPE:
        return {TypeKind::Fixed, 8};
    case B_RECT_TYPE:
        return {TypeKind::Fixed, 16};
    case B_RAW_TYPE:
        return {TypeKind::Raw, 0};
    case B_STRING_TYPE:
        return {TypeKind::String, 0};
    case B_MESSAGE_TYPE:
        return {TypeKind::Message, 0};
    case B_POINTER_TYPE:
        return {TypeKind::Local, sizeof(void*)};
    default:
        return {TypeKind::Invalid, 0};
    }
}

} // namespace kit::flat

#endif
