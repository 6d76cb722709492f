// The looper's queue taking many messages in one hand-off, and waiting in
// a source that its own thread reads.
#include <Message.h>

#include "kit/private/looper/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

std::vector<kit::QueuedMessage> Numbered(uint32 from, uint32 count)
{
    std::vector<kit::QueuedMessage> entries;
    for (uint32 what = from; what < from + count; what++)
        entries.push_back({std::make_unique<BMessage>(what), 0});
    return entries;
}

std::vector<uint32> Popped(kit::MessageQueue& queue)
{
    std::deque<kit::QueuedMessage> batch;
    std::vector<uint32> codes;
    if (queue.PopAll(batch, kit::Deadline::After(0)))
        for (const kit::QueuedMessage& entry : batch)
            codes.push_back(entry.message->what);
    return codes;
}

TEST(MessageQueue, ManyAtOnceTakesWhatFitsInOrderAndTheRestLater)
{
    kit::MessageQueue queue(4);
    std::vector<kit::QueuedMessage> entries = Numbered(1, 6);
    size_t taken = 99;
    EXPECT_EQ(queue.Push(entries, &taken, 0), B_WOULD_BLOCK);
    EXPECT_EQ(taken, 4u);
    EXPECT_EQ(entries[4].message->what, 5u); // the rest is left to the caller
    EXPECT_EQ(Popped(queue), (std::vector<uint32>{1, 2, 3, 4}));

    EXPECT_EQ(queue.Push(std::span(entries).subspan(4), &taken, 0), B_OK);
    EXPECT_EQ(taken, 2u);
    EXPECT_EQ(Popped(queue), (std::vector<uint32>{5, 6}));
}

TEST(MessageQueue, ManyAtOnceIntoAFullOrClosedQueueTakesNone)
{
    kit::MessageQueue queue(2);
    std::vector<kit::QueuedMessage> first = Numbered(1, 2);
    size_t taken = 0;
    ASSERT_EQ(queue.Push(first, &taken, 0), B_OK);

    std::vector<kit::QueuedMessage> more = Numbered(3, 2);
    EXPECT_EQ(queue.Push(more, &taken, 0), B_WOULD_BLOCK);
    EXPECT_EQ(taken, 0u);
    EXPECT_EQ(queue.Push(more, &taken, 1000), B_TIMED_OUT);
    EXPECT_EQ(taken, 0u);
    queue.Close();
    EXPECT_EQ(queue.Push(more, &taken, 0), B_BAD_PORT_ID);
    EXPECT_EQ(taken, 0u);
    EXPECT_NE(more[0].message, nullptr);
}

// Hands out numbered messages, as many as it is given room for, and
// otherwise waits on the queue's descriptor as a socket source would.
class CountingSource : public kit::QueueSource {
public:
    explicit CountingSource(uint32 pending) : fPending(pending) {}
    void Gather(const kit::Deadline& deadline, int wakeFd, size_t room,
                std::vector<kit::QueuedMessage>& arrived) override
    {
        gathers++;
        for (; fPending > 0 && room > 0; fPending--, room--)
            arrived.push_back({std::make_unique<BMessage>(fNext++), 0});
        if (arrived.empty()) {
            pollfd woken{wakeFd, POLLIN, 0};
            poll(&woken, 1, deadline.PollTimeout());
        }
    }
    std::atomic<int> gathers{0};

private:
    uint32 fPending;
    uint32 fNext = 100;
};

TEST(MessageQueue, ASourceFillsOnlyTheRoomLeftAndKeepsItsOrder)
{
    kit::MessageQueue queue(4);
    CountingSource source(6);
    ASSERT_TRUE(queue.SetSource(&source));
    std::vector<kit::QueuedMessage> posted = Numbered(1, 1);
    size_t taken = 0;
    ASSERT_EQ(queue.Push(posted, &taken, 0), B_OK);
    EXPECT_EQ(Popped(queue), (std::vector<uint32>{1, 100, 101, 102}));
    EXPECT_EQ(Popped(queue), (std::vector<uint32>{103, 104, 105}));
    EXPECT_EQ(Popped(queue), std::vector<uint32>{});
    queue.SetSource(nullptr);
}

// Another thread's post, Wake and Close each end a wait in the source, and
// detaching the source waits until the popping thread has left it.
TEST(MessageQueue, AWaitInTheSourceEndsForAPostAWakeACloseAndADetach)
{
    kit::MessageQueue queue(8);
    CountingSource source(0);
    ASSERT_TRUE(queue.SetSource(&source));
    auto popInfinitely = [&queue] {
        return std::async(std::launch::async, [&queue] {
            std::deque<kit::QueuedMessage> batch;
            queue.PopAll(batch, kit::Deadline::After(B_INFINITE_TIMEOUT));
            return batch.size();
        });
    };
    auto waitingInSource = [&source](int gathers) {
        while (source.gathers.load() < gathers)
            std::this_thread::yield();
    };

    auto popped = popInfinitely();
    waitingInSource(1);
    std::vector<kit::QueuedMessage> posted = Numbered(1, 2);
    size_t taken = 0;
    ASSERT_EQ(queue.Push(posted, &taken, 0), B_OK);
    EXPECT_EQ(popped.get(), 2u);

    popped = popInfinitely();
    waitingInSource(2);
    queue.Wake();
    EXPECT_EQ(popped.get(), 0u);

    popped = popInfinitely();
    waitingInSource(3);
    EXPECT_TRUE(queue.SetSource(nullptr));
    EXPECT_EQ(source.gathers.load(), 3);
    EXPECT_EQ(popped.get(), 0u);

    // Without its source the queue waits on its own, and still wakes.
    popped = popInfinitely();
    queue.Close();
    EXPECT_EQ(popped.get(), 0u);
}

} // namespace
