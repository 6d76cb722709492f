// Lines out of a pipe: ends of lines, the length limit, waiting and stopping.
#include "LineReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tools;
using namespace tools::feed;

namespace {

// Owns both ends of a pipe. The writing end can be closed early, since a reader sees the end of
// the input only once no writer is left.
class Pipe {
public:
    // O_CLOEXEC keeps the ends out of programs that the process starts; a copy of the writing end
    // there would hold back the end of the input.
    Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        CloseWriter();
        close(fds[0]);
    }
    int Reader() const { return fds[0]; }
    int Writer() const { return fds[1]; }
    void CloseWriter()
    {
        if (fds[1] >= 0)
            close(fds[1]);
        // Marks the end as closed, so that the destructor doesn't close the same number again,
        // which may by then belong to another file.
        fds[1] = -1;
    }

private:
    int fds[2] = {-1, -1};
};

// Every line of `input`, read through a pipe ("<long>" for a skipped one),
// with the number of the last.
std::vector<std::string> LinesOf(const std::string& input, size_t maxLine,
                                 int64* lastNumber = nullptr)
{
    Pipe pipe;
    // Writing needs a thread of its own: a pipe holds far less than the 3 MiB that some tests
    // send, and write would block with nobody reading.
    std::thread writer([&] {
        for (size_t at = 0; at < input.size();) {
            const ssize_t written = write(pipe.Writer(), input.data() + at, input.size() - at);
            if (written <= 0)
                break;
            // write may take only a part of what it is given, so the next round goes on after that
            // part.
            at += size_t(written);
        }
        // Without this the Read below, which has no timeout, would wait forever after the last
        // byte.
        pipe.CloseWriter();
    });
    LineReader reader(pipe.Reader(), maxLine);
    std::vector<std::string> lines;
    for (bool ended = false; !ended;) {
        // The lines are drained once more after the end is seen, because a last line without a
        // newline comes out only then.
        ended = reader.Read(-1, -1) != LineReader::Filled::Data;
        std::string_view line;
        for (LineReader::Got got; (got = reader.Next(&line)) != LineReader::Got::Nothing;)
            lines.push_back(got == LineReader::Got::Line ? std::string(line) : "<long>");
    }
    // The thread uses pipe and input by reference, so it has to finish before this function
    // returns.
    writer.join();
    if (lastNumber != nullptr)
        *lastNumber = reader.LineNumber();
    return lines;
}

using Lines = std::vector<std::string>;

// Only the newline is taken off. A '\r' or a NUL stays in the line, and an empty line counts as a
// line, but empty input has none.
TEST(LineReader, LineEnds)
{
    EXPECT_EQ(LinesOf("", 16), Lines{});
    EXPECT_EQ(LinesOf("a\nb\n", 16), (Lines{"a", "b"}));
    EXPECT_EQ(LinesOf("a\nb", 16), (Lines{"a", "b"})) << "no final newline";
    EXPECT_EQ(LinesOf("a\r\n\n\nb", 16), (Lines{"a\r", "", "", "b"}));
    EXPECT_EQ(LinesOf(std::string("a\0b\n", 4), 16), Lines{std::string("a\0b", 3)});
}

// The limit itself is still allowed: 16 characters pass and 17 are skipped, with or without a
// newline after them.
TEST(LineReader, LinesAboveTheLimitAreSkippedAndCounted)
{
    const std::string limit(16, 'x');
    EXPECT_EQ(LinesOf(limit + "\n" + limit + "y\nz\n", 16), (Lines{limit, "<long>", "z"}));
    EXPECT_EQ(LinesOf("a\n" + limit + "y", 16), (Lines{"a", "<long>"})) << "at the end";
    // Far longer than what one read takes: skipped piece by piece.
    int64 last = 0;
    EXPECT_EQ(
        LinesOf("a\n" + std::string(3 << 20, 'x') + "\nb\n" + std::string(1 << 20, 'y'), 16, &last),
        (Lines{"a", "<long>", "b", "<long>"}));
    // Skipped lines count too, so the number still fits the place in the input.
    EXPECT_EQ(last, 4);
}

// With a limit of 4 MiB, lines of 3 MiB must come out whole, the second one without a final
// newline.
TEST(LineReader, LongLinesWithinTheLimitSpanReads)
{
    const std::string line(3 << 20, 'x');
    EXPECT_EQ(LinesOf(line + "\n" + line, 4 << 20), (Lines{line, line}));
}

TEST(LineReader, WaitsUntilItsTimeoutOrAStop)
{
    Pipe input, stop;
    LineReader reader(input.Reader(), 16);
    // A timeout of 0 returns at once when nothing is there to read.
    EXPECT_EQ(reader.Read(0, stop.Reader()), LineReader::Filled::Timeout);
    ASSERT_EQ(write(input.Writer(), "1\n2", 3), 3);
    EXPECT_EQ(reader.Read(0, stop.Reader()), LineReader::Filled::Data);
    // LastRead gives the bytes as they came, with the unfinished line.
    EXPECT_EQ(reader.LastRead(), "1\n2");
    std::string_view line;
    EXPECT_EQ(reader.Next(&line), LineReader::Got::Line);
    EXPECT_EQ(line, "1");
    // The "2" has no newline yet, so it is held back.
    EXPECT_EQ(reader.Next(&line), LineReader::Got::Nothing);
    ASSERT_EQ(write(stop.Writer(), "!", 1), 1);
    // This wait has no timeout, so only the stop descriptor can end it.
    EXPECT_EQ(reader.Read(-1, stop.Reader()), LineReader::Filled::Stopped);
    input.CloseWriter();
    // No stop descriptor is given here; the closed input alone ends the wait, and the "2" held
    // back becomes a line.
    EXPECT_EQ(reader.Read(-1, -1), LineReader::Filled::End);
    EXPECT_EQ(reader.Next(&line), LineReader::Got::Line);
    EXPECT_EQ(line, "2");
    EXPECT_EQ(reader.LineNumber(), 2);
}

} // namespace
