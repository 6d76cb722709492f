// The real zentrel program on the headless screen, fed by zentrel-send and by
// a C++ client through its socket, and checked from outside: the window list
// and screen that the headless display dumps on SIGUSR1, its standard output
// and its exit status.
#include "ChildProcess.h"
#include "PngReader.h"
#include "ReadFile.h"
#include "TemporaryDirectory.h"
#include "WaitFor.h"

#include "kit/private/interface/Palette.h"

#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

const char* const kSignature = "application/x-vnd.tolvek-zentrel";

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtime.empty());
        env = {"KIT_DISPLAY=headless", "KIT_SCREEN=1024x768", "KIT_RUNTIME_DIR=" + runtime,
               "KIT_HEADLESS_DUMP=" + runtime + "/screen",
               "XDG_CONFIG_HOME=" + runtime + "/config"};
        ASSERT_TRUE(viewer.Start(ZENTREL_PROGRAM, {}, env, runtime + "/output"));
    }
    void TearDown() override { viewer.Stop(); }

    std::optional<int> Send(const std::vector<std::string>& fields)
    {
        return ChildProcess::Run(ZENTREL_SEND_PROGRAM, fields, env);
    }
    // The viewer needs a moment to open its socket.
    void SendOnceListening(const std::vector<std::string>& fields)
    {
        WaitFor([&] { return Send(fields) == 0; });
    }

    // Asks for dumps until the window list holds `windows` lines.
    std::vector<std::string> DumpedWindows(size_t windows)
    {
        std::vector<std::string> lines;
        WaitFor([&] {
            // A dump writes its list after its picture: once the list is
            // back, both are this dump's.
            std::filesystem::remove(runtime + "/screen.txt");
            EXPECT_TRUE(viewer.SignalOnceCaught(SIGUSR1));
            WaitFor([&] { return std::filesystem::exists(runtime + "/screen.txt"); },
                    std::chrono::seconds(5));
            std::stringstream list(ReadFile(runtime + "/screen.txt"));
            lines.clear();
            for (std::string line; std::getline(list, line);)
                lines.push_back(line);
            return lines.size() >= windows;
        });
        return lines;
    }

    TemporaryDirectory directory{"zentrel-e2e"};
    const std::string runtime = directory.Path();
    std::vector<std::string> env;
    ChildProcess viewer;
};

TEST_F(EndToEnd, ClientsOpenWindowsThatShowTheirTraces)
{
    SendOnceListening({"id=demo", "load=1,2,3"});

    setenv("KIT_RUNTIME_DIR", runtime.c_str(), 1);
    BMessenger client(kSignature);
    ASSERT_TRUE(client.IsValid());
    // No id (zentrel-send refuses to send that): reported on standard output.
    BMessage anonymous('stat');
    anonymous.AddFloat("load", 1);
    ASSERT_EQ(client.SendMessage(&anonymous), B_OK);
    BMessage message('stat');
    message.AddString("id", "cpp");
    for (float value : {4.0f, 2.0f, 8.0f})
        message.AddFloat("x", value);
    ASSERT_EQ(client.SendMessage(&message), B_OK);

    // The line for the message without an id comes after the first window,
    // and with it the display that answers the dump signal.
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(runtime + "/output").empty(); }));
    // A window is listed from its Show on, and grows to its first row a
    // moment later, as its message is handled.
    const std::vector<std::string> expected = {"demo\t518,77,301,131\tvisible\t0",
                                               "cpp\t518,287,301,131\tvisible\t1"};
    std::vector<std::string> windows;
    EXPECT_TRUE(WaitFor([&] {
        windows = DumpedWindows(2);
        return windows == expected;
    })) << testing::PrintToString(windows);

    // A pulse draws the traces: read the screen until it shows them. The
    // newest sample of a rising series is the rightmost column, at the top.
    const kit::Palette& palette = kit::Palette::Kit();
    const uint32_t first = palette.Word(palette.IndexFor({2, 130, 128, 127})) & 0xffffff;
    RgbPicture screen;
    EXPECT_TRUE(WaitFor([&] {
        DumpedWindows(2);
        screen = ReadPng(runtime + "/screen.png");
        return screen.width == 1024 && screen.height == 768 &&
               screen.At(518 + 4 + 291, 77 + 4 + 1) == first;
    }));
    EXPECT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.height, 768);

    EXPECT_EQ(viewer.Stop(), 0);
    // Its one line of output, and nothing on standard error.
    EXPECT_EQ(ReadFile(runtime + "/output"), "received stat-msg without id\n");
}

// The viewer remembers windows in $XDG_CONFIG_HOME/zentrel/windows.ini: it
// says once what it ignores there, uses the rest, writes the file again by
// the time a signal has stopped it, and with --forget reads none of it.
TEST_F(EndToEnd, RememberedPlacesComeFromTheConfigFolderUnlessForgotten)
{
    SendOnceListening({"id=first", "x=1"}); // it is up: a signal stops it
    EXPECT_EQ(viewer.Stop(), 0);
    const std::string file = runtime + "/config/zentrel/windows.ini";
    std::filesystem::create_directories(runtime + "/config/zentrel");
    std::ofstream(file) << "[other]\nscale = zero\n[demo]\nposition = 100 50\nscale = sideways\n";
    const std::pair<std::vector<std::string>, std::string> runs[] = {{{}, "100,50"},
                                                                     {{"--forget"}, "518,77"}};
    for (const auto& [arguments, place] : runs) {
        const std::string log = runtime + "/output" + std::to_string(arguments.size());
        ASSERT_TRUE(viewer.Start(ZENTREL_PROGRAM, arguments, env, log));
        SendOnceListening({"id=demo", "x=1"});
        std::vector<std::string> windows;
        EXPECT_TRUE(WaitFor([&] {
            windows = DumpedWindows(1);
            return windows.size() == 1 && windows[0].starts_with("demo\t" + place + ",301,");
        })) << testing::PrintToString(windows);
        EXPECT_EQ(viewer.Stop(), 0);
        if (arguments.empty()) {
            EXPECT_EQ(ReadFile(log),
                      "zentrel: " + file + ": 1 line ignored (line 5: an unknown scale)\n");
            // Seen last, the window's id now comes first.
            const std::string written = ReadFile(file);
            EXPECT_LT(written.find("[demo]"), written.find("[other]")) << written;
        }
    }
    // Nothing changed while it forgot: the file is as it was.
    EXPECT_NE(ReadFile(file).find("[other]"), std::string::npos);
}

TEST_F(EndToEnd, ASecondViewerLeavesTheFirstRunning)
{
    SendOnceListening({"id=first", "x=1"});
    EXPECT_EQ(ChildProcess::Run(ZENTREL_PROGRAM, {}, env), 0);
    EXPECT_EQ(Send({"id=second", "x=1"}), 0);
    EXPECT_EQ(DumpedWindows(2).size(), 2u);
}

} // namespace
