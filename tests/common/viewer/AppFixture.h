// A ZentrelApp running on a thread of its own, with a private runtime
// directory, fed through its message queue as a client's messages would be.
// It remembers no window settings unless settings_path is set.
#ifndef ZENTREL_TEST_APP_FIXTURE_H
#define ZENTREL_TEST_APP_FIXTURE_H

#include "MessageCodes.h"
#include "PrivateState.h"
#include "Probe.h"
#include "TemporaryDirectory.h"
#include "WaitFor.h"
#include "ZentrelApp.h"
#include "ZentrelWin.h"

#include <AppDefs.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

class AppFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtime.Path().empty());
        setenv("KIT_RUNTIME_DIR", runtime.Path().c_str(), 1);
        ZentrelWin::WinPos = BPoint(0, 0);
        Probe::creation_number = 0;
        app = new ZentrelApp();
        if (!settings_path.empty())
            app->KeepSettings(settings_path, forget_settings);
        runner = std::thread([this] { app->Run(); });
    }
    void TearDown() override
    {
        app->PostMessage(B_QUIT_REQUESTED);
        runner.join();
        delete app;
    }

    // Quits the application (which writes its settings) and starts a new one.
    void Restart()
    {
        TearDown();
        SetUp();
    }

    void Post(BMessage message) { ASSERT_EQ(app->PostMessage(&message), B_OK); }

    static BMessage Stat(const char* id, const char* field = nullptr, float value = 0)
    {
        BMessage message(STAT_MSG);
        if (id != nullptr)
            message.AddString("id", id);
        if (field != nullptr)
            message.AddFloat(field, value);
        return message;
    }

    // Waits (generously) until `ready` holds, read with the application locked.
    bool Eventually(const std::function<bool(ZentrelAppInspector&)>& ready)
    {
        return WaitFor([&] {
            app->Lock();
            ZentrelAppInspector in(*app);
            const bool done = ready(in);
            app->Unlock();
            return done;
        });
    }

    // Returns once every message posted so far has been handled.
    void Drain()
    {
        BMessage marker(STAT_MSG);
        marker.AddString("id", "\x01drain");
        // A message for a window of its own shows when the queue got there.
        Post(marker);
        ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) {
            for (int32 i = 0; i < in.CountWindows(); i++)
                if (std::string(in.WindowAt(i)->Title()) == "\x01drain")
                    return true;
            return false;
        }));
    }

    TemporaryDirectory runtime{"zentrel-app"};
    std::string settings_path;
    bool forget_settings = false;
    ZentrelApp* app = nullptr;
    std::thread runner;
};

#endif
