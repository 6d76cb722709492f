/*
 * Writes a message as indented text, one line for each plain value. Print heads the block with the
 * message code, walks the fields by index and passes them to PrintField, which looks the values up
 * one at a time and hands plain ones to PrintValue. A nested message goes back to Print one level
 * deeper, so the two recurse as deep as the messages nest. No state is kept between calls; the
 * depth travels as an argument.
 */
#include "kit/private/message/MessagePrinter.h"

#include <Message.h>

#include <cctype>
#include <cinttypes>
#include <cstring>
#include <string>

namespace kit {

namespace {

// Takes the bytes from the highest down, so 0x41424344 prints as 'ABCD'. A single unprintable byte
// turns the whole code into hex: 1 prints as 0x00000001.
std::string FourCharCode(uint32 code)
{
    char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    bool printable = true;
    for (char c : chars)
        printable = printable && std::isprint(static_cast<unsigned char>(c));
    char text[16];
    // The array has no terminating NUL; the precision of 4 keeps the read inside it.
    if (printable)
        std::snprintf(text, sizeof text, "'%.4s'", chars);
    else
        std::snprintf(text, sizeof text, "0x%08" PRIx32, code);
    return text;
}

// Copies the bytes out instead of casting the pointer, since a value inside a packed buffer need
// not be aligned for T. The caller must know that sizeof(T) bytes are there.
template <typename T> T ValueAs(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Shows at most 16 bytes but the full size: a 20-byte value prints 16 of them, then an ellipsis.
void PrintRaw(FILE* out, const void* data, ssize_t size)
{
    std::fprintf(out, "raw(%zd bytes:", size);
    const ssize_t kShown = 16;
    for (ssize_t i = 0; i < size && i < kShown; i++)
        std::fprintf(out, " %02x", static_cast<const uint8*>(data)[i]);
    std::fprintf(out, size > kShown ? " ...)\n" : ")\n");
}

// Reads `count` packed 4-byte floats, so a point takes offsets 0 and 4 and prints like point(1.5,
// 2).
void PrintFloats(FILE* out, const char* kind, const void* data, int count)
{
    std::fprintf(out, "%s(", kind);
    for (int i = 0; i < count; i++) {
        float value = ValueAs<float>(static_cast<const char*>(data) + 4 * size_t(i));
        std::fprintf(out, i == 0 ? "%g" : ", %g", value);
    }
    std::fprintf(out, ")\n");
}

void PrintValue(FILE* out, type_code type, const void* data, ssize_t size)
{
    const uint8* bytes = static_cast<const uint8*>(data);
    switch (type) {
    case B_STRING_TYPE:
        std::fprintf(out, "string(\"%s\", %zd bytes)\n", static_cast<const char*>(data), size);
        break;
    case B_BOOL_TYPE:
        // Tests the raw byte, so a stored value other than 0 or 1 still prints as true.
        std::fprintf(out, "bool(%s)\n", bytes[0] ? "true" : "false");
        break;
    case B_CHAR_TYPE:
    case B_INT8_TYPE:
        std::fprintf(out, "int8(%d)\n", int(ValueAs<int8>(data)));
        break;
    case B_UINT8_TYPE:
        std::fprintf(out, "uint8(%u)\n", unsigned(bytes[0]));
        break;
    case B_INT16_TYPE:
        std::fprintf(out, "int16(%d)\n", int(ValueAs<int16>(data)));
        break;
    case B_UINT16_TYPE:
        std::fprintf(out, "uint16(%u)\n", unsigned(ValueAs<uint16>(data)));
        break;
    case B_INT32_TYPE:
        std::fprintf(out, "int32(%" PRId32 ")\n", ValueAs<int32>(data));
        break;
    case B_UINT32_TYPE:
        std::fprintf(out, "uint32(%" PRIu32 ")\n", ValueAs<uint32>(data));
        break;
    case B_INT64_TYPE:
        std::fprintf(out, "int64(%" PRId64 ")\n", ValueAs<int64>(data));
        break;
    case B_UINT64_TYPE:
        std::fprintf(out, "uint64(%" PRIu64 ")\n", ValueAs<uint64>(data));
        break;
    case B_FLOAT_TYPE:
        PrintFloats(out, "float", data, 1);
        break;
    case B_DOUBLE_TYPE:
        std::fprintf(out, "double(%g)\n", ValueAs<double>(data));
        break;
    case B_POINT_TYPE:
        PrintFloats(out, "point", data, 2);
        break;
    case B_RECT_TYPE:
        PrintFloats(out, "rect", data, 4);
        break;
    case B_RGB_COLOR_TYPE:
        std::fprintf(out, "color(%u, %u, %u, %u)\n", bytes[0], bytes[1], bytes[2], bytes[3]);
        break;
    case B_POINTER_TYPE:
        std::fprintf(out, "pointer(%p)\n", ValueAs<void*>(data));
        break;
    default:
        PrintRaw(out, data, size);
        break;
    }
}

// The first value carries the bare name and later ones an index: name, name[1], name[2]. Nested
// messages are handled here because PrintValue knows neither the message nor the depth.
void PrintField(const BMessage& message, FILE* out, int depth, const char* name, type_code type,
                int32 count)
{
    for (int32 index = 0; index < count; index++) {
        std::fprintf(out, "%*s%s", 4 * (depth + 1), "", name);
        if (index > 0)
            std::fprintf(out, "[%" PRId32 "]", index);
        std::fprintf(out, " = ");
        if (type == B_MESSAGE_TYPE) {
            BMessage nested;
            message.FindMessage(name, index, &nested);
            MessagePrinter::Print(nested, out, depth + 1);
            continue;
        }
        const void* data;
        ssize_t size;
        message.FindData(name, type, index, &data, &size);
        PrintValue(out, type, data, size);
    }
}

} // namespace

void MessagePrinter::Print(const BMessage& message, FILE* out, int depth)
{
    std::fprintf(out, "BMessage(%s) {\n", FourCharCode(message.what).c_str());
    const char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
        PrintField(message, out, depth, name, type, count);
    // Only the closing brace is indented here; the opening line continues the caller's "name = ".
    // At depth 1 the brace gets 4 spaces, under the name of the field that holds the message.
    std::fprintf(out, "%*s}\n", 4 * depth, "");
}

} // namespace kit
