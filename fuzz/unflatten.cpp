// libFuzzer target: arbitrary bytes as one flattened message and as a stream
// of frames. A message that decodes must encode back to the same bytes (the
// format has one encoding per message), and its nested messages must decode.
#include <Message.h>

#include "kit/private/message/FlatFrameReader.h"
#include "kit/private/message/MessagePrinter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using kit::FlatFrameReader;
using kit::MessagePrinter;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Exercise(const BMessage& message)
{
    static FILE* sink = std::fopen("/dev/null", "w");
    if (sink != nullptr)
        MessagePrinter::Print(message, sink, 0);
    const char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message.GetInfo(B_MESSAGE_TYPE, i, &name, &type, &count) == B_OK; i++) {
        for (int32 index = 0; index < count; index++) {
            BMessage nested;
            Check(message.FindMessage(name, index, &nested) == B_OK);
        }
    }
}

void DecodeMessage(const char* bytes, size_t size)
{
    BMessage message;
    if (message.Unflatten(bytes, ssize_t(size)) != B_OK)
        return;
    Check(message.FlattenedSize() == ssize_t(size));
    std::string again(size, '\0');
    Check(message.Flatten(again.data(), ssize_t(size)) == B_OK);
    Check(std::memcmp(again.data(), bytes, size) == 0);
    Exercise(message);
}

void DrainFrames(FlatFrameReader& reader)
{
    BMessage message;
    while (reader.Next(&message) == B_OK)
        Exercise(message);
}

// The first half fed, the second read in place as a socket's short read
// would be: room asked for more than comes.
void DecodeStream(const char* bytes, size_t size)
{
    FlatFrameReader reader;
    reader.Feed(bytes, size / 2);
    DrainFrames(reader);
    const size_t rest = size - size / 2;
    std::memcpy(reader.Space(rest + 1), bytes + size / 2, rest);
    reader.Fed(rest);
    DrainFrames(reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    DecodeMessage(bytes, size);
    DecodeStream(bytes, size);
    return 0;
}
