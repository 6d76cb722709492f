// A TCP client's byte stream cut into lines however it arrives.
#include "TcpConnection.h"
#include "StatsdAggregator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tools;
using namespace tools::statsd;

namespace {

using namespace std::chrono_literals;

// Each test plays the client by writing to one end of a socket pair while the connection reads the
// other end, so the test decides exactly where the stream is cut. Time is the `now` member, which
// moves only when a test moves it.
class Connection : public testing::Test {
protected:
    void SetUp() override
    {
        int ends[2];
        // Non-blocking on both ends: a write that does not fit comes back short and fails the
        // check in Send instead of hanging the test.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
        connection = std::make_unique<TcpConnection>(ends[0], now);
        client = ends[1];
    }
    void TearDown() override
    {
        // A test that closes the client itself sets it to -1, so the descriptor is not closed
        // twice.
        if (client >= 0)
            close(client);
    }

    void Send(const std::string& bytes)
    {
        ASSERT_EQ(write(client, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    bool Read() { return connection->Read(&aggregator, now, 1 << 20); }
    // Looks up "window/field", so the metric a.b is found as "a/b"; -1 means the flush held no
    // such field. Each call flushes the aggregator.
    float Flushed(const std::string& field)
    {
        for (const StatGroup& window : aggregator.Flush(1).windows)
            for (const StatField& stat : window.fields)
                if (window.id + "/" + stat.name == field)
                    return stat.value;
        return -1;
    }

    StatsdAggregator aggregator{{}};
    std::unique_ptr<TcpConnection> connection;
    int client = -1;
    std::chrono::steady_clock::time_point now;
};

TEST_F(Connection, LinesSplitAcrossReadsAreJoined)
{
    Send("a.b:1|c\na.b:");
    EXPECT_TRUE(Read());
    Send("2|c\r\na.b:3");
    EXPECT_TRUE(Read());
    Send("|c\n");
    EXPECT_TRUE(Read());
    // The three reads complete a.b:1, a.b:2 (ended by \r\n) and a.b:3, and the counters add up to
    // 1 + 2 + 3.
    EXPECT_EQ(Flushed("a/b"), 6);
}

TEST_F(Connection, AnUnfinishedLastLineCountsWhenTheClientCloses)
{
    Send("a.g:4|g");
    EXPECT_TRUE(Read());
    close(client);
    client = -1;
    // The end of the stream makes Read return false, but the buffered "a.g:4|g" is still counted
    // without its newline.
    EXPECT_FALSE(Read());
    EXPECT_EQ(Flushed("a/g"), 4);
}

TEST_F(Connection, AnOverlongLineEndsTheConnection)
{
    Send("a.b:1|c\n");
    EXPECT_TRUE(Read());
    // The suffix ":1|c" takes the other 4 bytes, so the line is exactly kMaxLine long and the next
    // byte is one too many.
    const std::string name(TcpConnection::kMaxLine - 4, 'n');
    Send(name + ":1|c");
    EXPECT_TRUE(Read()); // 65536 bytes: still a line
    Send("x");
    EXPECT_FALSE(Read());
    const FlushResult result = aggregator.Flush(1);
    EXPECT_EQ(result.counts.badLines, 1u);
    // The overlong line counts both as a line and as a bad one.
    EXPECT_EQ(result.counts.lines, 2u);
}

TEST_F(Connection, SilenceInsideALineOrNotMakesItIdle)
{
    now += 100ms;
    // Exactly 100 ms of silence is not idle yet; 101 ms is.
    EXPECT_FALSE(connection->Idle(now, 100ms));
    now += 1ms;
    EXPECT_TRUE(connection->Idle(now, 100ms)); // nothing ever came
    Send("a.b:1|c\n");
    EXPECT_TRUE(Read());
    EXPECT_FALSE(connection->Idle(now, 100ms));
    connection->GiveUp(&aggregator); // no unfinished line to count
    EXPECT_EQ(aggregator.Flush(1).counts.badLines, 0u);
    Send("a.b:");
    EXPECT_TRUE(Read());
    now += 101ms;
    EXPECT_TRUE(connection->Idle(now, 100ms));
    connection->GiveUp(&aggregator);
    EXPECT_EQ(aggregator.Flush(1).counts.badLines, 1u);
}

TEST_F(Connection, OnlyOneWithoutACompleteLineMayGiveItsPlace)
{
    EXPECT_FALSE(connection->Unproven(now + 99ms, 100ms));
    // Bytes dripping in keep it from being idle, not from giving its place.
    Send("a.b");
    EXPECT_TRUE(Read());
    // Here the limit itself is enough: 99 ms is too early, 100 ms is not.
    EXPECT_TRUE(connection->Unproven(now + 100ms, 100ms));
    Send(":1|c\n");
    EXPECT_TRUE(Read());
    // One complete line settles it for good, however long ago it came.
    EXPECT_FALSE(connection->Unproven(now + 1h, 100ms));
}

} // namespace
