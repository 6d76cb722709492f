// Loopers in one process: locking, queue order and capacity, handler
// targeting, the hooks for the interface kit, and every way of quitting.
#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "kit/private/resources/AppResourceAccess.h"

#include "Events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>

namespace {

using Delivery = std::pair<uint32, const BHandler*>; // what, handler that got it

// Runs loopers on their own threads and checks which handler gets each message, who holds the lock
// and when a looper is deleted. The recording classes add a pair of the message code and
// themselves to an Events list owned by the test, which waits for a number of entries and then
// compares them. Loopers are made with new and deleted by quitting, so the tests do not delete
// them, while handlers stay the test's to delete. The lists and flags must outlive the loopers
// that write to them. A last test checks the program's resources and needs no looper.
class RecordingHandler : public BHandler {
public:
    RecordingHandler(const char* name, Events<Delivery>* events) : BHandler(name), fEvents(events)
    {
    }
    void MessageReceived(BMessage* message) override { fEvents->Add({message->what, this}); }

private:
    Events<Delivery>* fEvents;
};

// Records every message, notes its own deletion, and can refuse to quit.
class RecordingLooper : public BLooper {
public:
    // `deleted` may be null when a test has no interest in the deletion; otherwise it must outlive
    // the looper.
    explicit RecordingLooper(Events<Delivery>* events, std::atomic<bool>* deleted = nullptr,
                             int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY)
        : BLooper("recording", capacity), fEvents(events), fDeleted(deleted)
    {
    }
    // The flag is set before the BLooper destructor runs, so a thread that sees it true knows that
    // deletion has begun, not that it has ended.
    ~RecordingLooper() override
    {
        if (fDeleted != nullptr)
            *fDeleted = true;
    }
    void MessageReceived(BMessage* message) override
    {
        // The loop must hold the looper's lock while it dispatches, and CurrentMessage must be the
        // very object passed in.
        EXPECT_TRUE(IsLocked());
        EXPECT_EQ(CurrentMessage(), message);
        fEvents->Add({message->what, this});
    }
    bool QuitRequested() override { return agreeToQuit; }

    // Atomic because the test's thread writes it while the loop's thread may be reading it.
    std::atomic<bool> agreeToQuit{true};

private:
    Events<Delivery>* fEvents;
    std::atomic<bool>* fDeleted;
};

// Lock() on a looper that has been deleted, as the kit allows. The call is
// made from here because the sanitizer's vptr check flags any member call on
// a dead object before Lock() can answer.
__attribute__((no_sanitize("vptr"))) status_t LockDeleted(BLooper* looper, bigtime_t timeout)
{
    // Lock() only answers yes or no, so an infinite wait reports a plain B_ERROR. With a finite
    // timeout the exact status comes through, which lets a test check for B_BAD_VALUE.
    return timeout == B_INFINITE_TIMEOUT ? (looper->Lock() ? B_OK : B_ERROR)
                                         : looper->LockWithTimeout(timeout);
}

TEST(LooperLock, IsRecursiveAndOwnedByOneThread)
{
    Events<Delivery> events;
    BLooper* looper = new RecordingLooper(&events);
    EXPECT_FALSE(looper->IsLocked());
    // Zero stands for no owner.
    EXPECT_EQ(looper->LockingThread(), 0);

    ASSERT_TRUE(looper->Lock());
    ASSERT_TRUE(looper->Lock());
    EXPECT_TRUE(looper->IsLocked());
    // Locks are counted: two calls to Lock need two to Unlock before another thread can get in.
    EXPECT_EQ(looper->CountLocks(), 2);
    const thread_id self = looper->LockingThread();
    EXPECT_NE(self, 0);

    // get() waits for the other thread to finish, so its checks run while this thread still holds
    // the lock. The timeouts are in microseconds: 20000 waits 20 ms, and 0 makes an attempt
    // without waiting.
    std::async(std::launch::async, [&] {
        EXPECT_FALSE(looper->IsLocked());
        EXPECT_EQ(looper->LockingThread(), self);
        EXPECT_EQ(looper->LockWithTimeout(20000), B_TIMED_OUT);
        EXPECT_EQ(looper->LockWithTimeout(0), B_TIMED_OUT);
    }).get();

    // Takes the count from 2 to 1, so the lock is still held.
    looper->Unlock();
    EXPECT_TRUE(looper->IsLocked());
    looper->Unlock();
    EXPECT_FALSE(looper->IsLocked());

    std::async(std::launch::async, [&] {
        // On failure ASSERT leaves only this lambda, not the whole test.
        ASSERT_EQ(looper->LockWithTimeout(B_INFINITE_TIMEOUT), B_OK);
        EXPECT_NE(looper->LockingThread(), self);
        looper->Unlock();
    }).get();
    // An Unlock by a thread that does not hold the lock changes nothing.
    looper->Unlock();
    EXPECT_EQ(looper->CountLocks(), 0);

    // Quit is called with the lock held and deletes the looper, so the pointer must not be used
    // afterwards.
    looper->Lock();
    looper->Quit();
}

TEST(LooperQueue, DeliversInOrderToTheTargetedHandler)
{
    Events<Delivery> events;
    auto* looper = new RecordingLooper(&events);
    auto* handler = new RecordingHandler("target", &events);
    auto* passive = new BHandler("passive"); // passes everything to its looper
    looper->Lock();
    looper->AddHandler(handler);
    looper->AddHandler(passive);
    // The looper is its own handler at index 0, so two added handlers make three, and the first of
    // them sits at index 1.
    EXPECT_EQ(looper->CountHandlers(), 3);
    EXPECT_EQ(looper->HandlerAt(0), looper);
    EXPECT_EQ(looper->IndexOf(handler), 1);
    EXPECT_EQ(handler->Looper(), looper);
    EXPECT_EQ(passive->NextHandler(), looper);
    looper->Unlock();
    looper->Run();

    const int kCount = 150;
    // Handler and looper record into the same list, so the comparison checks the order across both
    // and not just within each.
    std::vector<Delivery> expected;
    for (int i = 0; i < kCount; i++) {
        BMessage message(uint32(1000 + i));
        // The remainder picks the target: 0 none, 1 `handler`, 2 `passive`. Message 1004 (i = 4,
        // remainder 1) must reach `handler`, while 1005 (remainder 2) goes to `passive` and from
        // there to the looper.
        BHandler* target = i % 3 == 0 ? nullptr : i % 3 == 1 ? handler : passive;
        // The queue may be momentarily full; PostMessage never waits.
        while (looper->PostMessage(&message, target) == B_WOULD_BLOCK)
            std::this_thread::yield();
        // Added once per message, after the retries, so a full queue does not cause duplicates
        // here. The cast gives both branches of the conditional a common pointer type.
        expected.push_back(
            {message.what, target == handler ? static_cast<BHandler*>(handler) : looper});
    }
    ASSERT_TRUE(events.WaitFor(kCount));
    EXPECT_EQ(events.Values(), expected);

    looper->Lock();
    EXPECT_TRUE(looper->RemoveHandler(handler));
    // A handler that is already out cannot be removed again, and a looper cannot be removed from
    // itself.
    EXPECT_FALSE(looper->RemoveHandler(handler));
    EXPECT_FALSE(looper->RemoveHandler(looper));
    EXPECT_EQ(handler->Looper(), nullptr);
    looper->Quit();
    delete handler;
    // `passive` is still in the looper; a handler outlives its looper and
    // leaves it as it is destroyed.
    EXPECT_EQ(passive->Looper(), nullptr);
    delete passive;
}

TEST(LooperQueue, RefusesWhenFullOrForAForeignHandler)
{
    Events<Delivery> events;
    // The queue holds five messages, and the looper does not run until it has been filled, so
    // nothing leaves it early.
    auto* looper = new RecordingLooper(&events, nullptr, 5);
    auto* other = new RecordingLooper(&events);
    auto* foreign = new RecordingHandler("foreign", &events);
    other->Lock();
    other->AddHandler(foreign);
    other->Unlock();

    BMessage message('fore');
    // `foreign` belongs to `other`, so this looper refuses it. Neither this refusal nor the null
    // message takes a place in the queue: five messages still fit.
    EXPECT_EQ(looper->PostMessage(&message, foreign), B_BAD_HANDLER);
    EXPECT_EQ(looper->PostMessage(nullptr), B_BAD_VALUE);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(looper->PostMessage('fill'), B_OK);
    EXPECT_EQ(looper->PostMessage('over'), B_WOULD_BLOCK);
    EXPECT_EQ(looper->CountQueuedMessages(), 5);

    looper->Run();
    ASSERT_TRUE(events.WaitFor(5));
    looper->Lock();
    looper->Quit();
    other->Lock();
    other->Quit();
    EXPECT_EQ(foreign->Looper(), nullptr);
    delete foreign;
    // Counted once both loopers are gone, when nothing more can arrive: the refused messages were
    // not delivered late.
    EXPECT_EQ(events.Count(), 5u);
}

TEST(LooperQueue, DropsAMessageForAHandlerRemovedSincePosting)
{
    Events<Delivery> events;
    auto* looper = new RecordingLooper(&events);
    auto* handler = new RecordingHandler("leaving", &events);
    looper->Lock();
    looper->AddHandler(handler);
    looper->Run();
    // Held by this thread, so nothing is dispatched until the removal.
    BMessage lost('lost');
    looper->PostMessage(&lost, handler);
    looper->RemoveHandler(handler);
    looper->Unlock();
    // Queued behind 'lost', so once 'mark' is recorded the loop has already dealt with 'lost'.
    looper->PostMessage('mark');

    ASSERT_TRUE(events.WaitFor(1));
    EXPECT_EQ(events.Values(), (std::vector<Delivery>{{'mark', looper}}));
    looper->Lock();
    looper->Quit();
    delete handler;
}

TEST(LooperQuit, FromAnotherThreadWaitsForTheBusyLoop)
{
    std::atomic<bool> deleted{false};
    std::promise<void> started;
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};

    // Stays inside MessageReceived until the test releases it, so that Quit meets a loop in the
    // middle of a message.
    class Busy : public BLooper {
    public:
        Busy(std::atomic<bool>* deleted, std::promise<void>* started, std::atomic<bool>* release,
             std::atomic<bool>* finished)
            : fDeleted(deleted), fRelease(release), fFinished(finished), fStarted(started)
        {
        }
        ~Busy() override { *fDeleted = true; }
        void MessageReceived(BMessage*) override
        {
            // A promise can be set only once, and a second message would throw here; the test
            // posts just one.
            fStarted->set_value();
            while (!*fRelease)
                std::this_thread::yield();
            *fFinished = true;
        }

    private:
        std::atomic<bool>*fDeleted, *fRelease, *fFinished;
        std::promise<void>* fStarted;
    };

    auto* looper = new Busy(&deleted, &started, &release, &finished);
    looper->Run();
    looper->PostMessage('busy');
    // Without this wait Quit could come before the message is dispatched, and `finished` would
    // stay false.
    started.get_future().wait();
    // The release has to come from another thread because this one is blocked in Quit. The 20 ms
    // give Quit time to start waiting.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    // Called without the lock. It must return only after the handler has finished and the looper
    // is deleted, so just the test's own flags are read below.
    looper->Quit();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(deleted);
    // Destroying a thread that was not joined ends the program.
    releaser.join();
}

TEST(LooperQuit, FromItsOwnThreadDeletesTheLooper)
{
    Events<Delivery> events;
    std::atomic<bool> deleted{false};

    // Records the message before quitting, because Quit destroys this object and nothing in it may
    // be touched afterwards.
    class SelfQuitting : public RecordingLooper {
    public:
        using RecordingLooper::RecordingLooper;
        void MessageReceived(BMessage* message) override
        {
            RecordingLooper::MessageReceived(message);
            if (message->what == 'quit')
                Quit();
        }
    };
    auto* looper = new SelfQuitting(&events, &deleted);
    // Converted to the type the events hold while the looper still exists, since `looper` dangles
    // by the time of the comparison.
    const BHandler* self = looper;
    // Both messages are queued before the loop starts, so 'late' is certain to be waiting when the
    // looper quits.
    looper->PostMessage('quit');
    looper->PostMessage('late'); // never dispatched: the loop ends first
    looper->Run();
    ASSERT_TRUE(events.WaitFor(1));
    // The deletion happens on the loop's thread, so this one can only watch the flag.
    while (!deleted)
        std::this_thread::yield();
    EXPECT_NE(LockDeleted(looper, B_INFINITE_TIMEOUT), B_OK);
    EXPECT_EQ(events.Values(), (std::vector<Delivery>{{'quit', self}}));
}

TEST(LooperQuit, QuitRequestedCanRefuse)
{
    Events<Delivery> events;
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&events, &deleted);
    looper->agreeToQuit = false;
    looper->Run();
    looper->PostMessage(B_QUIT_REQUESTED);
    // Queued behind the quit request: its arrival shows that the loop went on after the refusal.
    looper->PostMessage('mark');
    ASSERT_TRUE(events.WaitFor(1));
    EXPECT_FALSE(deleted);
    // B_QUIT_REQUESTED goes to QuitRequested, not MessageReceived.
    EXPECT_EQ(events.Values(), (std::vector<Delivery>{{'mark', looper}}));

    looper->agreeToQuit = true;
    looper->PostMessage(B_QUIT_REQUESTED);
    // Nobody calls Quit here; the accepted request alone must end the loop and delete the looper.
    while (!deleted)
        std::this_thread::yield();
}

TEST(LooperQuit, ADeletedLooperCannotBeLocked)
{
    Events<Delivery> events;
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&events, &deleted);
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    // A thread that waits for the lock while the looper is deleted fails.
    std::future<status_t> waiter =
        std::async(std::launch::async, [&] { return LockDeleted(looper, B_INFINITE_TIMEOUT); });
    looper->Quit();
    EXPECT_TRUE(deleted);
    EXPECT_NE(waiter.get(), B_OK);
    EXPECT_NE(LockDeleted(looper, B_INFINITE_TIMEOUT), B_OK);
    // A finite timeout shows the exact error: the looper is reported as invalid, not as timed out.
    EXPECT_EQ(LockDeleted(looper, 1000), B_BAD_VALUE);
}

TEST(LooperQuit, ANeverRunLooperIsDeletedByQuit)
{
    Events<Delivery> events;
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&events, &deleted);
    // With no loop running, this message is still queued when Quit is called.
    looper->PostMessage('none');
    looper->Quit();
    // No other thread is involved, so the deletion is complete when Quit returns.
    EXPECT_TRUE(deleted);
}

TEST(LooperHooks, WakeUpsReachWokenWithTheLockHeld)
{
    // Asks for a wake-up 1000 microseconds ahead each time it is asked, so the wake-ups repeat.
    // Nothing is posted, so the five counted below do not come from messages.
    class Pulsing : public BLooper {
    public:
        bigtime_t _NextWakeUp() override
        {
            EXPECT_TRUE(IsLocked());
            return system_time() + 1000;
        }
        void _Woken() override
        {
            EXPECT_TRUE(IsLocked());
            wakes.Add(0);
        }
        // Destroyed together with the looper, so the test may read it only before Quit.
        Events<int> wakes;
    };
    auto* looper = new Pulsing;
    looper->Run();
    ASSERT_TRUE(looper->wakes.WaitFor(5));
    looper->Lock();
    looper->Quit();
}

} // namespace

namespace {

// The test program is expected to carry no resources. Launch flags then fall back to
// B_MULTIPLE_LAUNCH, while the resources and the icon come back as null.
TEST(Resources, AProgramWithoutThemRunsWithDefaults)
{
    EXPECT_EQ(kit::AppResourceAccess::Get(), nullptr);
    EXPECT_EQ(kit::AppResourceAccess::LaunchFlags(), uint32(B_MULTIPLE_LAUNCH));
    EXPECT_EQ(kit::AppResourceAccess::Icon(B_LARGE_ICON), nullptr);
}

} // namespace
