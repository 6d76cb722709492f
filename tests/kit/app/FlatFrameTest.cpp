// Frames over a byte stream: whole, split anywhere, several at once, and
// refused when their length is out of bounds.
#include <Message.h>

#include "kit/private/message/FlatFrame.h"
#include "kit/private/message/FlatFrameReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using kit::FlatFrame;
using kit::FlatFrameReader;

namespace {

// Builds a stream of frames, each a four-byte length followed by a flattened message, and checks
// that the reader gives back the same messages however the bytes are cut up. Bytes go in through
// Feed, or through Space and Fed when they are written in place, and messages come out of Next,
// which DrainWhats calls until it would block. Later tests cover the memory a reader holds after a
// large frame, the lengths and contents it refuses, and what Append leaves behind on error.
// Helpers that return a value use EXPECT, since ASSERT works only in functions returning void.
BMessage Stat(const char* id, float load)
{
    BMessage m('stat');
    m.AddString("id", id);
    m.AddFloat("load", load);
    return m;
}

// The middle message has no fields, so the stream also covers the smallest frame, placed between
// two larger ones.
std::vector<char> ThreeFrames()
{
    std::vector<char> stream;
    EXPECT_EQ(FlatFrame::Append(Stat("a", 1), &stream), B_OK);
    EXPECT_EQ(FlatFrame::Append(BMessage('none'), &stream), B_OK);
    EXPECT_EQ(FlatFrame::Append(Stat("c", 3), &stream), B_OK);
    return stream;
}

// Takes messages until Next returns anything but B_OK, then expects that status to be
// B_WOULD_BLOCK. A refused frame therefore fails the calling test instead of passing as the end of
// the input.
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
    // Both ends are included: split 0 makes the first Feed empty and split size() makes the second
    // one empty.
    for (size_t split = 0; split <= stream.size(); split++) {
        FlatFrameReader reader;
        reader.Feed(stream.data(), split);
        std::vector<uint32> whats = DrainWhats(reader);
        // The reader was drained at the split, so it has to keep the unfinished frame, even half a
        // length prefix, until these bytes complete it.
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

TEST(FlatFrame, ReadsInPlaceInPiecesOfAnySize)
{
    const std::vector<char> stream = ThreeFrames();
    // One byte at a time, seven at a time, and everything in a single pass.
    for (size_t piece : {size_t(1), size_t(7), stream.size()}) {
        FlatFrameReader reader;
        std::vector<uint32> whats;
        for (size_t at = 0; at < stream.size(); at += piece) {
            const size_t size = std::min(piece, stream.size() - at);
            // Room is requested for three bytes more than are written, so the reader must count
            // what Fed reports and not what Space was asked for.
            std::copy_n(stream.data() + at, size, reader.Space(size + 3));
            reader.Fed(size);
            std::vector<uint32> got = DrainWhats(reader);
            whats.insert(whats.end(), got.begin(), got.end());
        }
        EXPECT_EQ(whats, (std::vector<uint32>{'stat', 'none', 'stat'})) << "pieces of " << piece;
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

// A buffer that held a large frame stays for the next large one, and goes
// after a small one or when released.
TEST(FlatFrame, ALargeBufferIsKeptForTheNextLargeFrameOnly)
{
    BMessage large('larg');
    // The payload is 3 MiB. The temporary string lives until the end of this statement, long
    // enough for AddData to read it.
    large.AddData("samples", B_RAW_TYPE, std::string(size_t(3) << 20, 'x').data(), 3 << 20);
    std::vector<char> largeFrame, smallFrame;
    ASSERT_EQ(FlatFrame::Append(large, &largeFrame), B_OK);
    ASSERT_EQ(FlatFrame::Append(Stat("a", 1), &smallFrame), B_OK);

    FlatFrameReader reader;
    reader.Feed(largeFrame.data(), largeFrame.size());
    EXPECT_EQ(DrainWhats(reader), std::vector<uint32>{'larg'});
    EXPECT_TRUE(reader.KeepsLarge());
    // The second frame has the same size as the first, so an unchanged amount shows that no bigger
    // buffer was needed.
    const size_t held = reader.Held();
    EXPECT_GE(held, largeFrame.size());
    reader.Feed(largeFrame.data(), largeFrame.size());
    EXPECT_EQ(DrainWhats(reader), std::vector<uint32>{'larg'});
    EXPECT_EQ(reader.Held(), held);

    reader.Feed(smallFrame.data(), smallFrame.size());
    // Feeding the small frame already ends the keeping, before Next is called; the memory itself
    // is gone once that frame has been read.
    EXPECT_FALSE(reader.KeepsLarge());
    EXPECT_EQ(DrainWhats(reader), std::vector<uint32>{'stat'});
    EXPECT_EQ(reader.Held(), 0u);

    reader.Feed(largeFrame.data(), largeFrame.size());
    EXPECT_EQ(DrainWhats(reader), std::vector<uint32>{'larg'});
    // The reader is drained here but still keeps its buffer, and Release drops it without waiting
    // for a small frame.
    reader.Release();
    EXPECT_EQ(reader.Held(), 0u);
}

TEST(FlatFrame, RefusesLengthsOutOfBoundsBeforeTheBodyArrives)
{
    // 15 is one less than the 16-byte message header, and (64u << 20) + 1 = 67108865 is one more
    // than the largest length allowed.
    const uint32 lengths[] = {0, 15, (64u << 20) + 1, 0xffffffff};
    for (uint32 length : lengths) {
        char prefix[4];
        FlatFrame::WriteLength(prefix, length);
        BMessage m;
        // Starts at 1, so that the 0 expected below must have been written by Decode.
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
    // first.size() is where the second frame starts, and its length takes four bytes, so this
    // index is the first byte of the message.
    stream[first.size() + 4] = 'X'; // the second frame's magic
    FlatFrameReader reader;
    reader.Feed(stream.data(), stream.size());
    BMessage m;
    EXPECT_EQ(reader.Next(&m), B_OK);
    EXPECT_EQ(reader.Next(&m), B_BAD_DATA);
    // A valid frame fed after the failure must neither be decoded nor stay in the buffer.
    reader.Feed(first.data(), first.size());
    EXPECT_EQ(reader.Next(&m), B_BAD_DATA);
    EXPECT_EQ(reader.Buffered(), 0u);
}

TEST(FlatFrame, AppendLeavesTheBufferAloneOnError)
{
    // The byte already there shows that a failed Append neither clears the buffer nor leaves part
    // of a frame in it.
    std::vector<char> stream = {'x'};
    BMessage withPointer;
    withPointer.AddPointer("p", &stream);
    EXPECT_EQ(FlatFrame::Append(withPointer, &stream), B_BAD_TYPE);
    EXPECT_EQ(stream, std::vector<char>{'x'});
}

} // namespace
