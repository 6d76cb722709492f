// Frames over a byte stream: whole, split anywhere, several at once, and
// refused when their length is out of bounds.
#include <Message.h>

#include "kit/private/message/FlatFrame.h"
#include "kit/private/message/FlatFrameReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kit::FlatFrame;
using kit::FlatFrameReader;

namespace {

BMessage Stat(const char* id, float load)
{
    BMessage m('stat');
    m.AddString("id", id);
    m.AddFloat("load", load);
    return m;
}

std::vector<char> ThreeFrames()
{
    std::vector<char> stream;
    EXPECT_EQ(FlatFrame::Append(Stat("a", 1), &stream), B_OK);
    EXPECT_EQ(FlatFrame::Append(BMessage('none'), &stream), B_OK);
    EXPECT_EQ(FlatFrame::Append(Stat("c", 3), &stream), B_OK);
    return stream;
}

std::vector<uint32> DrainWhats(FlatFrameReader& reader)
{
    std::vector<uint32> whats;
    BMessage m;
    status_t status;
    while ((status = reader.Next(&m)) == B_OK)
        whats.push_back(m.what);
    EXPECT_EQ(status, B_WOULD_BLOCK);
    return whats;
}

TEST(FlatFrame, DecodesFramesSplitAtEveryByte)
{
    std::vector<char> stream = ThreeFrames();
    const std::vector<uint32> expected = {'stat', 'none', 'stat'};
    for (size_t split = 0; split <= stream.size(); split++) {
        FlatFrameReader reader;
        reader.Feed(stream.data(), split);
        std::vector<uint32> whats = DrainWhats(reader);
        reader.Feed(stream.data() + split, stream.size() - split);
        std::vector<uint32> rest = DrainWhats(reader);
        whats.insert(whats.end(), rest.begin(), rest.end());
        EXPECT_EQ(whats, expected) << "split at " << split;
        EXPECT_EQ(reader.Buffered(), 0u);
    }

    FlatFrameReader byByte;
    std::vector<uint32> whats;
    for (char byte : stream) {
        byByte.Feed(&byte, 1);
        std::vector<uint32> got = DrainWhats(byByte);
        whats.insert(whats.end(), got.begin(), got.end());
    }
    EXPECT_EQ(whats, expected);
}

TEST(FlatFrame, RefusesLengthsOutOfBoundsBeforeTheBodyArrives)
{
    const uint32 lengths[] = {0, 15, (64u << 20) + 1, 0xffffffff};
    for (uint32 length : lengths) {
        char prefix[4];
        FlatFrame::WriteLength(prefix, length);
        BMessage m;
        size_t consumed = 1;
        EXPECT_EQ(FlatFrame::Decode(prefix, sizeof prefix, &m, &consumed), B_BAD_DATA) << length;
        EXPECT_EQ(consumed, 0u);
    }
    // The largest frame is only waited for: nothing is allocated for it.
    char prefix[4];
    FlatFrame::WriteLength(prefix, 64u << 20);
    FlatFrameReader reader;
    reader.Feed(prefix, sizeof prefix);
    BMessage m;
    EXPECT_EQ(reader.Next(&m), B_WOULD_BLOCK);
    EXPECT_EQ(reader.Buffered(), 4u);
}

TEST(FlatFrame, ACorruptFrameStopsTheStreamForGood)
{
    std::vector<char> stream = ThreeFrames();
    std::vector<char> first;
    FlatFrame::Append(Stat("a", 1), &first);
    stream[first.size() + 4] = 'X'; // the second frame's magic
    FlatFrameReader reader;
    reader.Feed(stream.data(), stream.size());
    BMessage m;
    EXPECT_EQ(reader.Next(&m), B_OK);
    EXPECT_EQ(reader.Next(&m), B_BAD_DATA);
    reader.Feed(first.data(), first.size());
    EXPECT_EQ(reader.Next(&m), B_BAD_DATA);
    EXPECT_EQ(reader.Buffered(), 0u);
}

TEST(FlatFrame, AppendLeavesTheBufferAloneOnError)
{
    std::vector<char> stream = {'x'};
    BMessage withPointer;
    withPointer.AddPointer("p", &stream);
    EXPECT_EQ(FlatFrame::Append(withPointer, &stream), B_BAD_TYPE);
    EXPECT_EQ(stream, std::vector<char>{'x'});
}

} // namespace
