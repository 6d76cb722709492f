// The decoder refuses every malformed input with an error, without reading
// past it or allocating what the input cannot justify (run under ASan).
#include <Message.h>

#include "FlatBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hands flattened bytes to BMessage::Unflatten and checks that anything malformed is answered with
// B_BAD_DATA. Valid input comes from Flat, which encodes a real message; input the encoder would
// not produce is put together piece by piece with FlatBytes. Decode unflattens either kind into a
// fresh message and returns only the status. The tests go from truncated input through single
// broken fields to the limits on nesting depth and total size.
std::string Flat(const BMessage& message)
{
    std::string flat(size_t(message.FlattenedSize()), '\0');
    EXPECT_EQ(message.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
    return flat;
}

// The string carries its own length, so zero bytes in the input do not cut it short.
status_t Decode(const std::string& bytes)
{
    BMessage message;
    return message.Unflatten(bytes.data(), ssize_t(bytes.size()));
}

// A message with a field of every kind, nested messages included.
BMessage Rich()
{
    BMessage inner('innr');
    inner.AddString("name", "inner");
    inner.AddBool("flag", true);
    BMessage m('rich');
    m.AddString("id", "cpu");
    m.AddFloat("load", 0.5f);
    // A second value under the same name makes a field with two values, so cutting the input also
    // hits the gap between values.
    m.AddFloat("load", 0.25f);
    m.AddInt64("big", -1);
    m.AddBool("yes", true);
    m.AddData("raw", B_RAW_TYPE, "xyz", 3, true);
    // A variable-size value of zero bytes: only its length is stored.
    m.AddData("blob", B_RAW_TYPE, "", 0, false);
    m.AddMessage("inner", &inner);
    m.AddMessage("inner", &inner);
    return m;
}

TEST(MessageDecoder, RefusesEveryTruncationAndAnyTrailingByte)
{
    std::string flat = Flat(Rich());
    // Starts at 0, so empty input is refused as well.
    for (size_t size = 0; size < flat.size(); size++) {
        // A copy of exactly `size` bytes, so that ASan sees any over-read.
        std::string truncated = flat.substr(0, size);
        EXPECT_EQ(Decode(truncated), B_BAD_DATA) << size << " of " << flat.size();
    }
    EXPECT_EQ(Decode(flat), B_OK);
    EXPECT_EQ(Decode(flat + '\0'), B_BAD_DATA);
}

TEST(MessageDecoder, RefusesCorruptHeadersCountsLengthsAndTypes)
{
    const uint32 kFloat = B_FLOAT_TYPE, kString = B_STRING_TYPE;
    auto one = [](FlatBytes bytes) { return bytes.Bytes(); };
    // Where a field is written by hand, the order shows its layout: type, flags, a reserved byte,
    // name length, value count, value size if fixed, then the name. Strings with a NUL inside are
    // given an explicit length, since a plain literal would end at the NUL. The raw field of
    // 0x7fffffff values of 0xffffffff bytes claims almost 2^63 bytes, a product that does not fit
    // in 32 bits.
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"bad magic", FlatBytes().Raw("KMSX").U8(1).U8(0).U16(0).U32(0).U32(0).Bytes()},
        {"unknown version", FlatBytes().Raw("KMSG").U8(2).U8(0).U16(0).U32(0).U32(0).Bytes()},
        {"header flags", FlatBytes().Raw("KMSG").U8(1).U8(1).U16(0).U32(0).U32(0).Bytes()},
        {"header reserved", FlatBytes().Raw("KMSG").U8(1).U8(0).U16(1).U32(0).U32(0).Bytes()},
        {"field count beyond the bytes", one(FlatBytes().Header(0, 0xffffffff))},
        {"one field too many", one(FlatBytes().Header(0, 2).Field(kFloat, true, "f", 1, 4).U32(0))},
        {"value count zero", one(FlatBytes().Header(0, 1).Field(kFloat, true, "f", 0, 4))},
        {"value count above int32",
         one(FlatBytes().Header(0, 1).Field(kFloat, true, "f", 0x80000000u, 4))},
        {"gigabytes of floats",
         one(FlatBytes().Header(0, 1).Field(B_RAW_TYPE, true, "f", 0x7fffffff, 0xffffffff))},
        {"float of 8 bytes",
         one(FlatBytes().Header(0, 1).Field(kFloat, true, "f", 1, 8).U32(0).U32(0))},
        {"float not fixed-size",
         one(FlatBytes().Header(0, 1).Field(kFloat, false, "f", 1).Value("abcd"))},
        {"string fixed-size",
         one(FlatBytes().Header(0, 1).Field(kString, true, "f", 1, 2).Raw("a"))},
        {"fixed raw of size 0", one(FlatBytes().Header(0, 1).Field(B_RAW_TYPE, true, "f", 1, 0))},
        {"field flags",
         one(FlatBytes().Header(0, 1).U32(kFloat).U8(3).U8(0).U16(1).U32(1).U32(4).Raw("f").U32(
             0))},
        {"field reserved",
         one(FlatBytes().Header(0, 1).U32(kFloat).U8(1).U8(9).U16(1).U32(1).U32(4).Raw("f").U32(
             0))},
        {"name longer than the bytes",
         one(FlatBytes().Header(0, 1).U32(kFloat).U8(1).U8(0).U16(0xffff).U32(1).U32(4).Raw("f"))},
        {"NUL in a name",
         one(FlatBytes().Header(0, 1).Field(kFloat, true, std::string("a\0b", 3), 1, 4).U32(0))},
        {"duplicate names", one(FlatBytes()
                                    .Header(0, 2)
                                    .Field(kFloat, true, "f", 1, 4)
                                    .U32(0)
                                    .Field(kString, false, "f", 1)
                                    .Value(std::string("a\0", 2)))},
        {"value length beyond the bytes",
         one(FlatBytes().Header(0, 1).Field(kString, false, "f", 1).U32(0xffffffff).Raw("abc"))},
        {"value count beyond the bytes", one(FlatBytes()
                                                 .Header(0, 1)
                                                 .Field(kString, false, "f", 0x7fffffff)
                                                 .Value(std::string("a\0", 2)))},
        {"string without NUL",
         one(FlatBytes().Header(0, 1).Field(kString, false, "f", 1).Value("abc"))},
        {"string with NUL inside", one(FlatBytes()
                                           .Header(0, 1)
                                           .Field(kString, false, "f", 1)
                                           .Value(std::string("a\0b\0", 4)))},
        {"empty string value",
         one(FlatBytes().Header(0, 1).Field(kString, false, "f", 1).Value(""))},
        {"bool of 2", one(FlatBytes().Header(0, 1).Field(B_BOOL_TYPE, true, "f", 1, 1).U8(2))},
        {"unknown type", one(FlatBytes().Header(0, 1).Field('WXYZ', false, "f", 1).Value("a"))},
        {"pointer type",
         one(FlatBytes().Header(0, 1).Field(B_POINTER_TYPE, true, "f", 1, 8).U32(0).U32(0))},
        {"any type", one(FlatBytes().Header(0, 1).Field(B_ANY_TYPE, false, "f", 1).Value("a"))},
        {"nested message that is not one",
         one(FlatBytes().Header(0, 1).Field(B_MESSAGE_TYPE, false, "m", 1).Value("KMSG"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), B_BAD_DATA) << c.label;
}

TEST(MessageDecoder, RefusesNestingBeyondTheLimit)
{
    // Built by hand: the encoder itself never nests this deep.
    std::string flat = FlatBytes().Header('deep', 0).Bytes();
    // Each pass wraps the previous message in one more, so `depth` counts the levels below the
    // outermost. Wrapping adds 33 bytes, which makes only 16 + 33 * 33 = 1105 bytes at depth 33:
    // the refusal comes from the depth, not from the size.
    for (int depth = 1; depth <= 33; depth++) {
        flat =
            FlatBytes().Header('deep', 1).Field(B_MESSAGE_TYPE, false, "m", 1).Value(flat).Bytes();
        EXPECT_EQ(Decode(flat), depth <= 32 ? B_OK : B_BAD_DATA) << depth;
    }
}

TEST(MessageDecoder, RefusesMessagesAboveTheMaximumSize)
{
    const size_t kMax = size_t(64) << 20;
    // Leaves room for what surrounds the value: 16 bytes of message header, 12 of field header, 1
    // of name and 4 of value length. 67108864 - 33 = 67108831 bytes of value therefore give
    // exactly the maximum.
    std::string value(kMax - 16 - 12 - 1 - 4, 'x');
    std::string flat =
        FlatBytes().Header(0, 1).Field(B_RAW_TYPE, false, "f", 1).Value(value).Bytes();
    ASSERT_EQ(flat.size(), kMax);
    EXPECT_EQ(Decode(flat), B_OK);
    // One byte more is already too much.
    flat = FlatBytes().Header(0, 1).Field(B_RAW_TYPE, false, "f", 1).Value(value + 'x').Bytes();
    EXPECT_EQ(Decode(flat), B_BAD_DATA);

    BMessage big;
    // The encoder has the same limit: a message of exactly the maximum size can still be
    // flattened.
    ASSERT_EQ(big.AddData("f", B_RAW_TYPE, value.data(), ssize_t(value.size()), false), B_OK);
    EXPECT_EQ(big.FlattenedSize(), ssize_t(kMax));
    // Adding still succeeds above the limit, and only FlattenedSize reports it. Even an empty
    // value costs 12 + 1 + 4 = 17 bytes.
    ASSERT_EQ(big.AddData("g", B_RAW_TYPE, "", 0, false), B_OK);
    EXPECT_EQ(big.FlattenedSize(), B_BAD_VALUE);
}

} // namespace
