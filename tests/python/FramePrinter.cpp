// The kit's side of the Python client's wire-format tests. Reads one request
// per line on standard input and answers one line each on standard output:
//
//   encode: "<what> <type>:<name>:<value>,<value>... ..." (what as 8 hex
//           digits, the name as hex bytes) -> the frame the kit builds, in hex
//   decode: a frame in hex -> "ok <consumed> <what> <type>:<name>:<value>,..."
//           with every value's bytes in hex, "incomplete" or "bad"
//   filename: a signature in hex -> the socket file name the kit uses
//
// Value syntax by type: float and double take C floating-point literals
// (hex floats included), int32 and int64 decimals, bool 0 or 1, point
// "x/y", string and raw hex bytes.
#include <Message.h>
#include <Point.h>

#include "kit/private/message/FlatFrame.h"
#include "kit/private/transport/RuntimeDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes the digits in pairs, so "4a6f" gives the bytes 0x4a and 0x6f. The bound i + 1 < size keeps
// substr on whole pairs: a single digit left over at the end is ignored, and an empty text gives
// an empty string.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The bytes are read as unsigned char because a plain char may be signed, and a byte from 0x80 up
// would then index kDigits with a negative number. 0xa5 becomes "a5": the high half first, then
// the low half.
std::string ToHex(const void* data, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string hex;
    for (size_t i = 0; i < size; i++) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0xf]);
    }
    return hex;
}

// An empty part between two separators is kept, but getline yields none after a trailing separator
// or for an empty text: "a,,b" has three parts, "a," one. Encode's callers see this: "string:6e:"
// splits into two parts and is a bad request, while "string:6e:," carries one empty string.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// Adds one value under the name. Repeated calls with the same name and type extend one field,
// which is how Encode builds a field of several values. An unknown type word gives B_BAD_TYPE.
status_t AddValue(BMessage& message, const std::string& type, const char* name,
                  const std::string& value)
{
    if (type == "float")
        return message.AddFloat(name, std::strtof(value.c_str(), nullptr));
    if (type == "double")
        return message.AddDouble(name, std::strtod(value.c_str(), nullptr));
    if (type == "int32")
        return message.AddInt32(name, int32(std::strtol(value.c_str(), nullptr, 10)));
    if (type == "int64")
        return message.AddInt64(name, int64(std::strtoll(value.c_str(), nullptr, 10)));
    if (type == "bool")
        return message.AddBool(name, value == "1");
    // The coordinates are split at '/' because Encode has already used ',' to separate values:
    // "1.5/2" becomes BPoint(1.5, 2).
    if (type == "point") {
        const std::vector<std::string> xy = Split(value, '/');
        if (xy.size() != 2)
            return B_BAD_VALUE;
        return message.AddPoint(
            name, BPoint(std::strtof(xy[0].c_str(), nullptr), std::strtof(xy[1].c_str(), nullptr)));
    }
    // Strings and raw data travel as hex, so their bytes can hold the spaces, colons and commas
    // that separate the parts of a request.
    const std::string bytes = FromHex(value);
    if (type == "string")
        return message.AddString(name, bytes.c_str());
    // The last argument says that the values are not of one fixed size, so raw values of different
    // lengths can share a field.
    if (type == "raw")
        return message.AddData(name, B_RAW_TYPE, bytes.data(), ssize_t(bytes.size()), false);
    return B_BAD_TYPE;
}

// Words are split at white space, then fields at ':', then values at ','. "00000001 int32:61:5,6"
// gives a message with what 1 and a field "a" holding 5 and 6. Fields and values are added in the
// order of the request.
std::string Encode(const std::string& line)
{
    std::stringstream words(line);
    std::string what;
    words >> what;
    BMessage message(uint32(std::stoul(what, nullptr, 16)));
    for (std::string field; words >> field;) {
        const std::vector<std::string> parts = Split(field, ':');
        if (parts.size() != 3)
            return "error bad request";
        const std::string name = FromHex(parts[1]);
        for (const std::string& value : Split(parts[2], ',')) {
            if (AddValue(message, parts[0], name.c_str(), value) != B_OK)
                return "error cannot add " + field;
        }
    }
    std::vector<char> frame;
    const status_t status = kit::FlatFrame::Append(message, &frame);
    // Every failure reply starts with "error", which cannot be taken for a frame since 'r' is no
    // hex digit.
    if (status != B_OK)
        return "error " + std::to_string(status);
    return ToHex(frame.data(), frame.size());
}

// Writes types as eight hex digits of their type code, not as the words that encode takes, so that
// a field of any type can be shown.
std::string Describe(const BMessage& message)
{
    // Eight hex digits and the terminating zero.
    char what[9];
    std::snprintf(what, sizeof what, "%08x", unsigned(message.what));
    std::string text = what;
    const char* name;
    type_code type;
    int32 count;
    // With B_ANY_TYPE the index runs over all fields whatever their type, and the first failing
    // GetInfo ends the loop. It also gives the number of values for the inner loop.
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        char code[9];
        std::snprintf(code, sizeof code, "%08x", unsigned(type));
        text += std::string(" ") + code + ":" + ToHex(name, std::strlen(name)) + ":";
        for (int32 j = 0; j < count; j++) {
            const void* data;
            ssize_t size;
            message.FindData(name, type, j, &data, &size);
            // The size comes from FindData for each value, so values of different lengths in one
            // field come out whole. The bytes are shown as the message holds them, without
            // conversion to numbers.
            text += (j > 0 ? "," : "") + ToHex(data, size_t(size));
        }
    }
    return text;
}

std::string Decode(const std::string& line)
{
    const std::string bytes = FromHex(line);
    BMessage message;
    size_t consumed = 0;
    // B_WOULD_BLOCK means that the frame needs more bytes, which a client must tell apart from a
    // malformed one. On success the reply includes consumed, so a test can compare it with the
    // number of bytes it sent.
    switch (kit::FlatFrame::Decode(bytes.data(), bytes.size(), &message, &consumed)) {
    case B_OK:
        return "ok " + std::to_string(consumed) + " " + Describe(message);
    case B_WOULD_BLOCK:
        return "incomplete";
    default:
        return "bad";
    }
}

std::string FileName(const std::string& line)
{
    std::string name;
    if (kit::RuntimeDirectory::FileNameFor(FromHex(line).c_str(), &name) != B_OK)
        return "error empty signature";
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    // Anything but exactly one argument selects no mode, which ends in the usage text and exit
    // status 2.
    const std::string mode = argc == 2 ? argv[1] : "";
    std::string (*answer)(const std::string&) = nullptr;
    if (mode == "encode")
        answer = Encode;
    else if (mode == "decode")
        answer = Decode;
    else if (mode == "filename")
        answer = FileName;
    if (answer == nullptr) {
        std::fprintf(stderr, "usage: %s encode|decode|filename < requests\n", argv[0]);
        return 2;
    }
    // std::cin is tied to std::cout, so reading the next line first flushes the last answer. A
    // client can therefore wait for each answer before it sends another request.
    for (std::string line; std::getline(std::cin, line);)
        std::cout << answer(line) << '\n';
    return 0;
}
