// BMessenger to local targets, and BApplication in this process: its run,
// its quit requests, and the windows' loopers it ends on quitting.
#include <AppDefs.h>
#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "Events.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// Runs on the looper's thread while the test waits on its own, so the two share only the locked
// Events, which must outlive the looper.
class Recorder : public BLooper {
public:
    explicit Recorder(Events<uint32>* events) : fEvents(events) {}
    void MessageReceived(BMessage* message) override { fEvents->Add(message->what); }

private:
    Events<uint32>* fEvents;
};

// Adds 1 to tell its deliveries from the looper's own: a 100 sent to the handler is recorded as
// 101.
class RecordingHandler : public BHandler {
public:
    explicit RecordingHandler(Events<uint32>* events) : fEvents(events) {}
    void MessageReceived(BMessage* message) override { fEvents->Add(message->what + 1); }

private:
    Events<uint32>* fEvents;
};

TEST(Messenger, ReachesLocalHandlersAndLoopers)
{
    Events<uint32> events;
    auto* looper = new Recorder(&events);
    auto* handler = new RecordingHandler(&events);
    // A looper's handler list may be changed only while the looper is locked.
    looper->Lock();
    looper->AddHandler(handler);
    looper->Unlock();
    looper->Run();

    status_t status = B_ERROR;
    BMessenger toHandler(handler, nullptr, &status);
    EXPECT_EQ(status, B_OK);
    BMessenger toLooper(nullptr, looper, &status);
    EXPECT_EQ(status, B_OK);
    EXPECT_TRUE(toHandler.IsValid());
    EXPECT_TRUE(toHandler.IsTargetLocal());
    BLooper* target = nullptr;
    EXPECT_EQ(toHandler.Target(&target), handler);
    EXPECT_EQ(target, looper);
    EXPECT_EQ(toLooper.Target(nullptr), nullptr);
    EXPECT_NE(toHandler, toLooper);
    BMessenger copy = toHandler;
    EXPECT_EQ(copy, toHandler);

    // Both messages pass through the one looper's queue, so the order of the recorded values is
    // fixed as well.
    EXPECT_EQ(copy.SendMessage(100), B_OK);
    EXPECT_EQ(toLooper.SendMessage(200), B_OK);
    ASSERT_TRUE(events.WaitFor(2));
    EXPECT_EQ(events.Values(), (std::vector<uint32>{101, 200}));

    // Quit needs the lock that LockTarget has just taken, and it deletes the looper. From then on
    // only the messengers may be used, and the handler is still the test's to delete.
    ASSERT_TRUE(toLooper.LockTarget());
    EXPECT_TRUE(looper->IsLocked());
    looper->Quit();
    EXPECT_FALSE(toHandler.IsValid());
    EXPECT_EQ(toHandler.SendMessage(300), B_BAD_PORT_ID);
    EXPECT_FALSE(toLooper.LockTarget());
    delete handler;
}

TEST(Messenger, RefusesTargetsThatDoNotFit)
{
    Events<uint32> events;
    auto* looper = new Recorder(&events);
    BHandler loose;
    status_t status = B_OK;
    // A handler that belongs to no looper is a bad value; the same handler paired with a looper it
    // was not added to is a bad handler.
    EXPECT_FALSE(BMessenger(&loose, nullptr, &status).IsValid());
    EXPECT_EQ(status, B_BAD_VALUE);
    EXPECT_FALSE(BMessenger(&loose, looper, &status).IsValid());
    EXPECT_EQ(status, B_BAD_HANDLER);
    BMessenger none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.SendMessage(1), B_BAD_PORT_ID);
    EXPECT_FALSE(none.LockTarget());
    looper->Quit();
}

class App : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fDirectory.Path().empty());
        // Each test gets a runtime directory of its own, set before any application object is
        // created.
        setenv("KIT_RUNTIME_DIR", fDirectory.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("KIT_RUNTIME_DIR"); }
    TemporaryDirectory fDirectory{"zentrel-app"};
};

class TestApp : public BApplication {
public:
    TestApp() : BApplication("application/x-vnd.zentrel-app-test") {}
    void ReadyToRun() override
    {
        EXPECT_TRUE(IsLocked());
        readyCount++;
        if (onReady)
            onReady();
    }
    // Counts first, then compares: with agreeAfter at 2 the first request gives 1 >= 2 and is
    // refused, the second 2 >= 2 and is agreed to.
    bool QuitRequested() override { return ++quitRequests >= agreeAfter; }

    std::function<void()> onReady;
    int readyCount = 0;
    int quitRequests = 0;
    int agreeAfter = 1;
};

TEST_F(App, RunsUntilAQuitRequestIsAgreedTo)
{
    EXPECT_EQ(be_app, nullptr);
    auto* app = new TestApp;
    EXPECT_EQ(be_app, app);
    EXPECT_EQ(app->InitCheck(), B_OK);
    EXPECT_TRUE(be_app_messenger.IsValid());
    app->agreeAfter = 2;
    app->onReady = [] {
        be_app_messenger.SendMessage(B_QUIT_REQUESTED); // refused
        be_app_messenger.SendMessage(B_QUIT_REQUESTED); // agreed
    };
    app->Run();
    EXPECT_EQ(app->readyCount, 1);
    EXPECT_EQ(app->quitRequests, 2);
    delete app;
    EXPECT_EQ(be_app, nullptr);
    EXPECT_FALSE(be_app_messenger.IsValid());
}

TEST_F(App, QuittingEndsEveryRunningLooper)
{
    std::atomic<int> deleted{0};
    // The destructor does the counting, so the total shows loopers really deleted and not merely
    // asked to quit.
    class Window : public BLooper {
    public:
        explicit Window(std::atomic<int>* deleted) : fDeleted(deleted) {}
        ~Window() override { ++*fDeleted; }

    private:
        std::atomic<int>* fDeleted;
    };
    auto* app = new TestApp;
    // The join happens inside ReadyToRun, where the application is locked, so the test would hang
    // if PostMessage had to wait for that lock.
    app->onReady = [&] {
        for (int i = 0; i < 3; i++)
            (new Window(&deleted))->Run();
        // From another thread, while the windows run.
        std::thread([] { be_app->PostMessage(B_QUIT_REQUESTED); }).join();
    };
    app->Run();
    // Checked before the application is deleted, which shows that the loopers were gone by the
    // time Run returned.
    EXPECT_EQ(deleted, 3);
    delete app;
}

TEST_F(App, QuitFromAnotherThreadEndsRun)
{
    auto* app = new TestApp;
    // Detached, not joined: Quit may have to wait for the application's lock or its loop, and a
    // join here would hold up both.
    app->onReady = [] { std::thread([] { be_app->Quit(); }).detach(); };
    app->Run();
    // Calling Quit directly bypasses QuitRequested, unlike posting B_QUIT_REQUESTED.
    EXPECT_EQ(app->quitRequests, 0);
    delete app;
}

} // namespace
