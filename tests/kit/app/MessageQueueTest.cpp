// The looper's queue taking many messages in one hand-off.
#include <Message.h>

#include "kit/private/looper/MessageQueue.h"

#include <gtest/gtest.h>

#include <deque>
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

} // namespace
