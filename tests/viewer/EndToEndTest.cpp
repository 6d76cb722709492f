// The real zentrel program on the headless screen, fed by zentrel-send and by
// a C++ client through its socket, and checked from outside: the window list
// and screen that the headless display dumps on SIGUSR1, its standard output
// and its exit status.
#include "PngReader.h"

#include "kit/private/interface/Palette.h"

#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const kSignature = "application/x-vnd.tolvek-zentrel";

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts `program` with `args`, the test's environment plus `extra`, and its
// standard output in `output` (when given).
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& extra, const std::string& output = "")
{
    std::vector<std::string> env(extra);
    for (char** e = environ; *e != nullptr; e++)
        env.push_back(*e);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int ExitStatus(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/zentrel-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtime = dir;
        env = {"KIT_DISPLAY=headless", "KIT_SCREEN=1024x768", "KIT_RUNTIME_DIR=" + runtime,
               "KIT_HEADLESS_DUMP=" + runtime + "/screen"};
        viewer = Spawn(ZENTREL_PROGRAM, {}, env, runtime + "/stdout");
        ASSERT_GT(viewer, 0);
    }
    void TearDown() override
    {
        if (viewer > 0) {
            kill(viewer, SIGKILL);
            waitpid(viewer, nullptr, 0);
        }
        std::filesystem::remove_all(runtime);
    }

    int Send(const std::vector<std::string>& fields)
    {
        return ExitStatus(Spawn(ZENTREL_SEND_PROGRAM, fields, env));
    }
    // The viewer needs a moment to open its socket.
    void SendOnceListening(const std::vector<std::string>& fields)
    {
        for (int i = 0; i < 400 && Send(fields) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Asks for dumps until the window list holds `windows` lines.
    std::vector<std::string> DumpedWindows(size_t windows)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 400; i++) {
            kill(viewer, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::stringstream list(ReadFile(runtime + "/screen.txt"));
            lines.clear();
            for (std::string line; std::getline(list, line);)
                lines.push_back(line);
            if (lines.size() >= windows)
                break;
        }
        return lines;
    }

    std::string runtime;
    std::vector<std::string> env;
    pid_t viewer = -1;
};

TEST_F(EndToEnd, ClientsOpenWindowsThatShowTheirTraces)
{
    SendOnceListening({"id=demo", "load=1,2,3"});
    EXPECT_EQ(Send({"load=1"}), 0); // no id: reported on standard output

    setenv("KIT_RUNTIME_DIR", runtime.c_str(), 1);
    BMessenger client(kSignature);
    ASSERT_TRUE(client.IsValid());
    BMessage message('stat');
    message.AddString("id", "cpp");
    for (float value : {4.0f, 2.0f, 8.0f})
        message.AddFloat("x", value);
    ASSERT_EQ(client.SendMessage(&message), B_OK);

    const std::vector<std::string> windows = DumpedWindows(2);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], "demo\t518,77,301,131\tvisible\t0");
    EXPECT_EQ(windows[1], "cpp\t518,287,301,131\tvisible\t1");

    // Let a pulse draw the traces, then read the screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    DumpedWindows(2);
    const RgbPicture screen = ReadPng(runtime + "/screen.png");
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    const kit::Palette& palette = kit::Palette::Kit();
    const uint32_t first = palette.Word(palette.IndexFor({2, 130, 128, 127})) & 0xffffff;
    // The newest sample of a rising series: the rightmost column, at the top.
    EXPECT_EQ(screen.At(518 + 4 + 291, 77 + 4 + 1), first);

    kill(viewer, SIGTERM);
    EXPECT_EQ(ExitStatus(viewer), 0);
    viewer = -1;
    EXPECT_EQ(ReadFile(runtime + "/stdout"), "received stat-msg without id\n");
}

TEST_F(EndToEnd, ASecondViewerLeavesTheFirstRunning)
{
    SendOnceListening({"id=first"});
    const pid_t second = Spawn(ZENTREL_PROGRAM, {}, env);
    EXPECT_EQ(ExitStatus(second), 0);
    EXPECT_EQ(Send({"id=second"}), 0);
    EXPECT_EQ(DumpedWindows(2).size(), 2u);
}

} // namespace
