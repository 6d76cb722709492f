// zentrel-scrape and the real viewer program: no viewer with --no-start,
// a viewer started when none runs, and a viewer that goes and comes back.
#include "ScrapeRun.h"
#include "TemporaryDirectory.h"
#include "TinyHttpServer.h"
#include "ViewerLauncher.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>

using namespace tools;

namespace {

const char* const kSignature = "application/x-vnd.tolvek-zentrel";

class ViewerConnection : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtime.empty());
        // For the clients in this process, and for every program it starts.
        setenv("KIT_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("KIT_DISPLAY", "headless", 1);
        setenv("KIT_HEADLESS_DUMP", (runtime + "/screen").c_str(), 1);
    }

    static bool ViewerListens() { return BMessenger(kSignature).IsValid(); }

    // The headless display sets up its dump on SIGUSR1 with the first
    // window; a viewer that inherits SIGUSR1 ignored is not ended by a dump
    // asked for before that.
    void StartViewer(ChildProcess& viewer) const
    {
        std::signal(SIGUSR1, SIG_IGN);
        ASSERT_TRUE(viewer.Start(ZENTREL_PROGRAM, {}, {}, runtime + "/viewer.log"));
        ASSERT_TRUE(WaitFor(ViewerListens));
    }

    // The window titles that a dump of the viewer `viewer` lists.
    std::vector<std::string> Windows(ChildProcess& viewer) const
    {
        viewer.SignalOnceCaught(SIGUSR1);
        std::vector<std::string> titles;
        std::stringstream list(ReadFile(runtime + "/screen.txt"));
        for (std::string line; std::getline(list, line);)
            titles.push_back(line.substr(0, line.find('\t')));
        return titles;
    }
    // Asks for dumps until one lists the window `id`.
    bool ShowsWindow(ChildProcess& viewer, const std::string& id) const
    {
        return WaitFor([&] {
            const std::vector<std::string> titles = Windows(viewer);
            return std::find(titles.begin(), titles.end(), id) != titles.end();
        });
    }

    TemporaryDirectory directory{"zentrel-scrape"};
    const std::string runtime = directory.Path();
};

TEST_F(ViewerConnection, NoStartWithoutAViewerExitsWithTwoAndOneSentence)
{
    ScrapeRun run(runtime, {"--no-start", "http://127.0.0.1:1/metrics"});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 2);
    EXPECT_EQ(run.Log(), "zentrel-scrape: no viewer runs under application/x-vnd.tolvek-zentrel, "
                         "and --no-start forbids starting one\n");
}

TEST_F(ViewerConnection, TheLauncherStartsTheViewerDetachedAndSaysWhyItCannot)
{
    ViewerLauncher launcher(kSignature);
    std::string error;
    ASSERT_TRUE(launcher.Start(ZENTREL_PROGRAM, &error)) << error;
    EXPECT_TRUE(ViewerListens());
    EXPECT_EQ(getsid(launcher.Pid()), launcher.Pid()); // a session of its own
    EXPECT_TRUE(launcher.Running());
    kill(launcher.Pid(), SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return !launcher.Running(); }));

    const std::pair<std::string, std::string> failures[] = {
        {"/nonexistent/zentrel", "could not start the viewer /nonexistent/zentrel"},
        {"zentrel-not-on-any-path", "could not start the viewer zentrel-not-on-any-path"},
        {"/bin/true", "the viewer /bin/true ended at once"},
    };
    for (const auto& [program, reason] : failures) {
        EXPECT_FALSE(launcher.Start(program, &error)) << program;
        EXPECT_EQ(error.substr(0, reason.size()), reason);
    }
}

TEST_F(ViewerConnection, TheScraperStartsTheViewerBesideItWhenNoneRuns)
{
    TinyHttpServer target(TinyHttpServer::Respond(200, "up 1\n"));
    ScrapeRun run(runtime, {"--interval", "100", target.Url()});
    ASSERT_TRUE(WaitFor(ViewerListens));
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
    // The viewer outlives the scraper; it is asked to quit.
    BMessenger viewer(kSignature);
    ASSERT_EQ(viewer.SendMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_TRUE(WaitFor([] { return !ViewerListens(); }));
}

TEST_F(ViewerConnection, AViewerThatGoesAndComesBackGetsTheWindowsAgain)
{
    TinyHttpServer target(TinyHttpServer::Respond(200, "up 1\n"));
    const std::string id = "127.0.0.1:" + std::to_string(target.Port());
    ChildProcess viewer;
    StartViewer(viewer);
    ScrapeRun run(runtime, {"--no-start", "--interval", "100", target.Url()});
    EXPECT_TRUE(ShowsWindow(viewer, id));

    viewer.Stop();
    EXPECT_TRUE(run.Says("zentrel-scrape: the viewer has gone; sending again once one runs\n"));
    StartViewer(viewer);
    EXPECT_TRUE(run.Says("zentrel-scrape: a viewer runs again; sending to it\n"));
    EXPECT_TRUE(ShowsWindow(viewer, id));
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
    EXPECT_EQ(run.Log(), "zentrel-scrape: the viewer has gone; sending again once one runs\n"
                         "zentrel-scrape: a viewer runs again; sending to it\n");
}

} // namespace
