// zentrel-statsd with the real zentrel program, headless: started by the
// daemon when none runs, and followed when it goes away and another comes.
#include "DaemonProcess.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

const char* const kSignature = "application/x-vnd.tolvek-zentrel";

bool ViewerAnswers()
{
    return BMessenger(kSignature).IsValid();
}

class ViewerLaunch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtime.Path().empty());
        setenv("KIT_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }
    void TearDown() override
    {
        daemon.Stop();
        QuitViewer();
        viewer.Stop();
    }

    // The started viewer is in a session of its own: it is asked to quit.
    static void QuitViewer()
    {
        BMessenger running(kSignature);
        if (running.IsValid())
            running.SendMessage(B_QUIT_REQUESTED);
        WaitFor([] { return !ViewerAnswers(); });
    }
    std::string WindowList()
    {
        if (!viewer.SignalOnceCaught(SIGUSR1))
            return "";
        return ReadFile(runtime.Path() + "/screen.txt");
    }

    TemporaryDirectory runtime{"zentrel-statsd-viewer"};
    const std::vector<std::string> env = {"KIT_DISPLAY=headless",
                                          "KIT_RUNTIME_DIR=" + runtime.Path(),
                                          "KIT_HEADLESS_DUMP=" + runtime.Path() + "/screen"};
    DaemonProcess daemon;
    ChildProcess viewer;
};

TEST_F(ViewerLaunch, StartsAViewerAndFollowsTheNextOne)
{
    ASSERT_FALSE(ViewerAnswers());
    ASSERT_TRUE(daemon.Start({"--flush", "100"}, env)) << daemon.Log();
    ASSERT_TRUE(ViewerAnswers()); // the daemon says it listens once a viewer runs
    ASSERT_EQ(daemon.SendUdp("kept.level:7|g"), 0);

    QuitViewer();
    const std::string gone = "the viewer has gone; sending again once one runs";
    ASSERT_TRUE(WaitFor([&] { return daemon.LogCount(gone) == 1; })) << daemon.Log();
    ASSERT_EQ(daemon.SendUdp("later.hits:1|c"), 0);

    // The viewer that quit may still hold its single-launch lock for a
    // moment, and a new one then leaves at once: start until one answers.
    ASSERT_TRUE(WaitFor([&] {
        viewer.Stop();
        return viewer.Start(ZENTREL_PROGRAM, {}, env) &&
               WaitFor([] { return ViewerAnswers(); }, std::chrono::seconds(2));
    }));
    ASSERT_TRUE(WaitFor([&] { return daemon.LogCount("a viewer runs again") == 1; }))
        << daemon.Log();
    // The gauge still holds its value, and what came meanwhile was aggregated.
    EXPECT_TRUE(WaitFor([&] {
        const std::string windows = WindowList();
        return windows.find("kept\t") != std::string::npos &&
               windows.find("later\t") != std::string::npos;
    })) << WindowList();
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
    EXPECT_EQ(daemon.LogCount(gone), 1u);
}

} // namespace
