// Flattening: round trips of rich messages, and the worked example of
// docs/wire-format.md, byte for byte.
#include <Message.h>

#include "FlatBytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Flat(const BMessage& message)
{
    // EXPECT_GE records a failure without stopping, so a negative size must be clamped to zero
    // before it turns into a huge size_t.
    ssize_t size = message.FlattenedSize();
    EXPECT_GE(size, 0);
    std::string flat(size_t(size > 0 ? size : 0), '\0');
    EXPECT_EQ(message.Flatten(flat.data(), size), B_OK);
    return flat;
}

BMessage Unflat(const std::string& flat)
{
    BMessage message;
    EXPECT_EQ(message.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
    return message;
}

bool IsHexByte(const std::string& token)
{
    // isxdigit takes only unsigned char values or EOF, hence the casts: a plain char from
    // non-ASCII text may be negative.
    return token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
           std::isxdigit(static_cast<unsigned char>(token[1]));
}

// The bytes of the worked example in docs/wire-format.md: in the code block
// after "flattens to these", each line is an offset, then hex bytes, then
// their meaning.
std::string DocumentedExample()
{
    // If the file can't be opened, every getline fails and the result is empty, which the caller's
    // size check catches.
    std::ifstream doc(std::string(ZENTREL_SOURCE_DIR) + "/docs/wire-format.md");
    std::string line;
    while (std::getline(doc, line) && line.find("flattens to these") == std::string::npos) {
    }
    std::getline(doc, line); // blank
    std::getline(doc, line); // the opening fence
    std::getline(doc, line); // the column titles
    std::string bytes;
    // Only a line that begins with the fence ends the block; a fence further along a line does
    // not.
    while (std::getline(doc, line) && line.rfind("```", 0) != 0) {
        std::istringstream tokens(line);
        std::string offset, token;
        tokens >> offset;
        // The first token that isn't two hex digits ends the bytes of a line. "74" becomes 116,
        // the letter t, but a meaning that began with a word like "be" would be taken as one more
        // byte.
        while (tokens >> token && IsHexByte(token))
            bytes.push_back(char(std::stoi(token, nullptr, 16)));
    }
    return bytes;
}

TEST(MessageFlatten, TheDocumentedExampleEncodesAndDecodesByteForByte)
{
    BMessage stat('stat');
    stat.AddString("id", "cpu");
    stat.AddFloat("load", 0.5f);
    stat.AddFloat("load", 0.25f);
    std::string expected = DocumentedExample();
    // This stops the test before the decoding below when the document is missing or its block is
    // laid out differently.
    ASSERT_EQ(expected.size(), 66u);
    EXPECT_EQ(Flat(stat), expected);

    // Decoding starts from the documented bytes, not from Flat's output, so an error shared by
    // encoder and decoder can't cancel itself out.
    BMessage decoded = Unflat(expected);
    EXPECT_EQ(decoded.what, uint32('stat'));
    EXPECT_STREQ(decoded.FindString("id"), "cpu");
    float load[2];
    ASSERT_EQ(decoded.FindFloat("load", 0, &load[0]), B_OK);
    ASSERT_EQ(decoded.FindFloat("load", 1, &load[1]), B_OK);
    EXPECT_EQ(load[0], 0.5f);
    EXPECT_EQ(load[1], 0.25f);
    // Three values but two names: both floats are under "load".
    EXPECT_EQ(decoded.CountNames(B_ANY_TYPE), 2);
}

TEST(MessageFlatten, ManyValuesEmptyNamesAndEmptyValuesRoundTrip)
{
    BMessage m('many');
    // Eighths are exact in a float, so the check can compare with ==: value 999 is 124.875.
    for (int i = 0; i < 1000; i++)
        m.AddFloat("samples", float(i) / 8);
    // Word i is i letters long, so word 0 is empty and word 99 is 99 times 'v', since 99 % 26 is
    // 21.
    for (int i = 0; i < 100; i++)
        m.AddString("words", std::string(size_t(i), char('a' + i % 26)).c_str());
    m.AddString("", "");
    m.AddData("empty raw", B_RAW_TYPE, nullptr, 0, false);
    m.AddData("fixed raw", B_RAW_TYPE, "abc", 3, true);
    m.AddData("fixed raw", B_RAW_TYPE, "xyz", 3, true);

    std::string flat = Flat(m);
    BMessage copy = Unflat(flat);
    EXPECT_EQ(Flat(copy), flat) << "decoding and encoding again gives the same bytes";
    float sample;
    ASSERT_EQ(copy.FindFloat("samples", 999, &sample), B_OK);
    EXPECT_EQ(sample, 999.0f / 8);
    EXPECT_EQ(std::string(copy.FindString("words", 99)), std::string(99, char('a' + 99 % 26)));
    EXPECT_STREQ(copy.FindString(""), "");
    const void* data;
    ssize_t size;
    ASSERT_EQ(copy.FindData("fixed raw", B_RAW_TYPE, 1, &data, &size), B_OK);
    // Raw data has no terminating zero, so the string is built from the returned size.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), "xyz");
    ASSERT_EQ(copy.FindData("empty raw", B_RAW_TYPE, &data, &size), B_OK);
    EXPECT_EQ(size, 0);
}

TEST(MessageFlatten, NestedMessagesRoundTripAndNestingIsLimited)
{
    // Each level holds the previous one: 32 levels inside the outermost.
    BMessage level('l000');
    level.AddInt32("depth", 0);
    for (int depth = 1; depth <= 32; depth++) {
        BMessage outer(uint32('l000') + uint32(depth));
        outer.AddInt32("depth", depth);
        ASSERT_EQ(outer.AddMessage("inner", &level), B_OK) << depth;
        // The copy lets the next round wrap this level after outer has gone out of scope.
        level = outer;
    }
    // Level already has 32 messages nested inside it, so wrapping it once more would make 33.
    BMessage tooDeep('deep');
    EXPECT_EQ(tooDeep.AddMessage("inner", &level), B_BAD_VALUE);

    BMessage walk = Unflat(Flat(level));
    // The walk goes from the outermost message inwards, 32 down to 1, and must end at the
    // innermost one.
    for (int depth = 32; depth > 0; depth--) {
        int32 found;
        ASSERT_EQ(walk.FindInt32("depth", &found), B_OK);
        EXPECT_EQ(found, depth);
        BMessage inner;
        ASSERT_EQ(walk.FindMessage("inner", &inner), B_OK) << depth;
        walk = inner;
    }
    EXPECT_EQ(walk.what, uint32('l000'));
}

TEST(MessageFlatten, EmptyMessageAndBufferErrors)
{
    BMessage empty('none');
    std::string flat = Flat(empty);
    EXPECT_EQ(flat.size(), 16u);
    EXPECT_EQ(Unflat(flat).what, uint32('none'));

    BMessage m('stat');
    m.AddString("id", "cpu");
    std::string buffer(size_t(m.FlattenedSize()), '\0');
    // One byte less than FlattenedSize is refused.
    EXPECT_EQ(m.Flatten(buffer.data(), ssize_t(buffer.size()) - 1), B_BAD_VALUE);
    EXPECT_EQ(m.Flatten(nullptr, 100), B_BAD_VALUE);
    EXPECT_EQ(m.Unflatten(nullptr, 10), B_BAD_VALUE);
}

TEST(MessageFlatten, AFailedUnflattenLeavesTheMessageAsItWas)
{
    // The target already holds a field, unlike the empty one in Unflat, so a failure that cleared
    // it would show.
    BMessage m('keep');
    m.AddString("id", "cpu");
    std::string bad = Flat(m);
    bad.pop_back();
    EXPECT_EQ(m.Unflatten(bad.data(), ssize_t(bad.size())), B_BAD_DATA);
    EXPECT_EQ(m.what, uint32('keep'));
    EXPECT_STREQ(m.FindString("id"), "cpu");
}

} // namespace
