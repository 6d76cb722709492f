// The command lines of the viewer and its tools: options, --help and
// --version of each program, the headless screen chosen on the command line,
// and what zentrel-send says when no viewer runs.
#include "ChildProcess.h"
#include "ReadFile.h"
#include "TemporaryDirectory.h"
#include "ViewerCommandLine.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

TEST(ViewerCommandLine, ReadsOptionsAndRefusesTheRest)
{
    ViewerCommandLine plain;
    ASSERT_EQ(plain.Parse({}), B_OK);
    EXPECT_FALSE(plain.Headless());
    EXPECT_TRUE(plain.Screen().empty());

    ViewerCommandLine headless;
    ASSERT_EQ(headless.Parse({"--headless", "--screen", "1280x1024"}), B_OK);
    EXPECT_TRUE(headless.Headless());
    EXPECT_EQ(headless.Screen(), "1280x1024");

    ViewerCommandLine asks;
    ASSERT_EQ(asks.Parse({"--version", "--help"}), B_OK);
    EXPECT_TRUE(asks.WantsHelp());
    EXPECT_TRUE(asks.WantsVersion());

    const std::vector<std::string> kRefused[] = {
        {"--screen"},          {"--screen", "1280"},     {"--screen", "0x768"},
        {"--screen", "x768"},  {"--screen", "99999x10"}, {"--screen", "1280x1024x"},
        {"--screen", "-1x-1"}, {"--frobnicate"},         {"stray"},
    };
    for (const auto& arguments : kRefused) {
        ViewerCommandLine commandLine;
        EXPECT_EQ(commandLine.Parse(arguments), B_BAD_VALUE) << arguments.back();
        EXPECT_FALSE(commandLine.Error().empty());
    }
}

class Programs : public testing::Test {
protected:
    // Runs a program to its end; its exit status and what it wrote.
    std::pair<std::optional<int>, std::string> Run(const std::string& program,
                                                   const std::vector<std::string>& args)
    {
        const std::string log = directory.Path() + "/log" + std::to_string(++runs);
        ChildProcess child;
        EXPECT_TRUE(child.Start(program, args, Environment(), log));
        const std::optional<int> status = child.Wait();
        return {status, ReadFile(log)};
    }
    std::vector<std::string> Environment() const
    {
        return {"KIT_RUNTIME_DIR=" + directory.Path(), "KIT_DISPLAY=headless"};
    }

    TemporaryDirectory directory{"zentrel-command-line"};
    int runs = 0;
};

TEST_F(Programs, EveryToolHasHelpAndItsVersion)
{
    const std::pair<const char*, const char*> kTools[] = {
        {"zentrel", ZENTREL_PROGRAM},
        {"zentrel-send", ZENTREL_SEND_PROGRAM},
        {"zentrel-sysmon", ZENTREL_SYSMON_PROGRAM},
    };
    for (const auto& [name, program] : kTools) {
        const auto [versionStatus, version] = Run(program, {"--version"});
        EXPECT_EQ(versionStatus, 0) << name;
        EXPECT_EQ(version, std::string(name) + " " + ZENTREL_VERSION + "\n");
        const auto [helpStatus, help] = Run(program, {"--help"});
        EXPECT_EQ(helpStatus, 0) << name;
        EXPECT_EQ(help.rfind(std::string("usage: ") + name + " ", 0), 0u) << help;
    }
    const auto [status, error] = Run(ZENTREL_PROGRAM, {"--screen", "big"});
    EXPECT_EQ(status, 1);
    EXPECT_NE(error.find("bad screen size"), std::string::npos) << error;
}

TEST_F(Programs, SendSaysWhenNoViewerRuns)
{
    const auto [status, error] = Run(ZENTREL_SEND_PROGRAM, {"id=a", "x=1"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(error, "zentrel-send: Zentrel is not running (start it with `zentrel &`)\n");
}

// The first window of a 1280 x 1024 screen goes to (723.2, 102.3).
TEST_F(Programs, HeadlessScreenFromTheCommandLine)
{
    const std::string dump = directory.Path() + "/screen";
    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start(ZENTREL_PROGRAM, {"--headless", "--screen", "1280x1024"},
                             {"KIT_RUNTIME_DIR=" + directory.Path(), "KIT_HEADLESS_DUMP=" + dump},
                             directory.Path() + "/viewer.log"));
    EXPECT_TRUE(WaitFor([&] {
        return ChildProcess::Run(ZENTREL_SEND_PROGRAM, {"id=wide", "x=1"}, Environment()) == 0;
    }));
    EXPECT_TRUE(WaitFor([&] {
        viewer.SignalOnceCaught(SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFile(dump + ".txt") == "wide\t723,102,301,132\tvisible\t0\n";
    })) << ReadFile(dump + ".txt");
    EXPECT_EQ(viewer.Stop(), 0);
}

} // namespace
