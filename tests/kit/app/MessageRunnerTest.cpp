// Message runners: all of them on one thread, each with its own count and
// interval, an earlier due time waking that thread, and no message sent by
// a runner once its destructor has returned.
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include "Events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Caught = std::pair<uint32, int32>; // what, the "runner" field

class RecordingLooper : public BLooper {
public:
    RecordingLooper() : BLooper("runner target") {}
    void MessageReceived(BMessage* message) override
    {
        int32 runner = -1;
        message->FindInt32("runner", &runner);
        events.Add({message->what, runner});
    }
    Events<Caught> events;
};

const uint32 kTick = 'tick';
const uint32 kMark = 'mark';

BMessage Tick(int32 runner)
{
    BMessage tick(kTick);
    tick.AddInt32("runner", runner);
    return tick;
}

// Posts a marker and waits until it is handled: every message sent before
// it has been handled by then.
void Drain(RecordingLooper* looper, int32 mark)
{
    BMessage marker(kMark);
    marker.AddInt32("runner", mark);
    const size_t before = looper->events.Count();
    ASSERT_EQ(BMessenger(looper).SendMessage(&marker), B_OK);
    ASSERT_TRUE(looper->events.WaitFor(before + 1));
}

size_t ThreadCount()
{
    size_t threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        threads++;
    return threads;
}

class MessageRunnerTest : public testing::Test {
protected:
    void SetUp() override { looper->Run(); }
    void TearDown() override
    {
        looper->Lock();
        looper->Quit();
    }
    RecordingLooper* looper = new RecordingLooper();
};

TEST_F(MessageRunnerTest, ManyRunnersShareOneThreadAndEachSendsItsCount)
{
    const BMessage first = Tick(0);
    BMessageRunner starter(BMessenger(looper), &first, 1000, 1);
    ASSERT_TRUE(looper->events.WaitFor(1));
    const size_t threads = ThreadCount();

    const int32 kRunners = 40;
    std::vector<std::unique_ptr<BMessageRunner>> runners;
    size_t expected = 1;
    for (int32 i = 1; i <= kRunners; i++) {
        const BMessage tick = Tick(i);
        runners.push_back(
            std::make_unique<BMessageRunner>(BMessenger(looper), &tick, 500 + 97 * i, 1 + i % 4));
        expected += 1 + i % 4;
    }
    EXPECT_EQ(ThreadCount(), threads);
    ASSERT_TRUE(looper->events.WaitFor(expected));
    Drain(looper, -1);

    std::map<int32, int32> sent;
    for (const Caught& caught : looper->events.Values()) {
        if (caught.first == kTick)
            sent[caught.second]++;
    }
    EXPECT_EQ(sent[0], 1);
    for (int32 i = 1; i <= kRunners; i++)
        EXPECT_EQ(sent[i], 1 + i % 4) << "runner " << i;
}

TEST_F(MessageRunnerTest, AnEarlierDueTimeWakesTheThread)
{
    const bigtime_t kHour = bigtime_t(3600) * 1000000;
    const BMessage late = Tick(0);
    BMessageRunner waiting(BMessenger(looper), &late, kHour);

    // A new runner due before the one the thread sleeps for.
    const BMessage soon = Tick(1);
    BMessageRunner added(BMessenger(looper), &soon, 1000, 1);
    ASSERT_TRUE(looper->events.WaitFor(1));

    // A runner moved forward by a shorter interval.
    const BMessage moved = Tick(2);
    BMessageRunner shortened(BMessenger(looper), &moved, kHour, 1);
    ASSERT_EQ(shortened.SetInterval(1000), B_OK);
    ASSERT_TRUE(looper->events.WaitFor(2));

    const std::vector<Caught> caught = looper->events.Values();
    EXPECT_EQ(caught[0], Caught(kTick, 1));
    EXPECT_EQ(caught[1], Caught(kTick, 2));
}

TEST_F(MessageRunnerTest, NoMessageIsSentOnceTheDestructorHasReturned)
{
    // Runners due all the time, deleted at once or after they have sent:
    // after each deletion a marker goes, and no tick of that runner may come
    // after its marker.
    const int32 kRounds = 1000;
    for (int32 i = 0; i < kRounds; i++) {
        const BMessage tick = Tick(i);
        {
            BMessageRunner runner(BMessenger(looper), &tick, 1 + i % 50);
            if (i % 2 == 1) {
                ASSERT_TRUE(looper->events.WaitFor(looper->events.Count() + 1));
            }
        }
        Drain(looper, i);
    }
    std::vector<bool> deleted(kRounds, false);
    for (const Caught& caught : looper->events.Values()) {
        if (caught.first == kMark) {
            deleted[caught.second] = true;
        } else {
            EXPECT_FALSE(deleted[caught.second]) << "a tick of runner " << caught.second;
        }
    }
}

} // namespace
