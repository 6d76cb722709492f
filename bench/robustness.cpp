// The viewer under the loads that once broke it, measured:
//   bench_robustness pulses           pulses in 3 s with a fractional rate
//   bench_robustness fields [N]       one message with N (10000) new fields,
//                                     and what a one-sample message costs then
//   bench_robustness windows ZENTREL N    time and memory to open N windows,
//                                     and how long SIGTERM then takes
//   bench_robustness capped ZENTREL N     N new ids, then N distinct names for
//                                     one window: time and memory past the
//                                     viewer's caps on windows and probes
//   bench_robustness frames ZENTREL   memory with 8 unfinished 64 MiB frames
//   bench_robustness descriptors ZENTREL  CPU while descriptors are out
// ZENTREL is the path of the viewer program, run headless in a temporary
// runtime directory.
#include "GraphView.h"
#include "MessageCodes.h"
#include "ProcessUse.h"
#include "ZentrelApp.h"
#include "ZentrelWin.h"

#include <Message.h>
#include <Messenger.h>
#include <View.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// B_PULSE_NEEDED asks the window for Pulse calls. They come on the window's thread while Pulses
// reads the count on the main thread, hence the atomic.
class PulseCounter : public BView {
public:
    PulseCounter() : BView(BRect(0, 0, 1, 1), "counter", B_FOLLOW_NONE, B_PULSE_NEEDED) {}
    void Pulse() override { pulses++; }
    std::atomic<int> pulses{0};
};

int Pulses()
{
    setenv("KIT_DISPLAY", "headless", 1);
    auto* window = new ZentrelWin(BRect(100, 100, 400, 300), "pulses");
    auto* counter = new PulseCounter();
    window->AddChild(counter);
    window->Show();
    for (float rate : {100000.5f, 999999.9f}) {
        // The counter is never reset, so each rate subtracts the pulses that came before it.
        const int before = counter->pulses;
        const Clock::time_point start = Clock::now();
        while (SecondsSince(start) < 3) {
            BMessage message(STAT_MSG);
            message.AddString("id", "pulses");
            message.AddFloat("pulse_rate", rate);
            window->MessageReceived(&message);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::printf("pulse_rate %.1f sent every ms: %d pulses in 3 s\n", double(rate),
                    counter->pulses - before);
    }
    // Quit wants the window locked, and it deletes the window together with its child views, so
    // neither `window` nor `counter` may be used afterwards.
    window->Lock();
    window->Quit();
    return 0;
}

int Fields(int count)
{
    setenv("KIT_DISPLAY", "headless", 1);
    // Leaves room for the `count` fields and for the 1000 new names added further down: 11000 for
    // the default of 10000.
    GraphView::MaxProbes = count + 1000;
    auto* window = new ZentrelWin(BRect(100, 100, 400, 300), "fields");
    BMessage message(STAT_MSG);
    message.AddString("id", "fields");
    for (int i = 0; i < count; i++)
        message.AddFloat(("field" + std::to_string(i)).c_str(), float(i));
    const Clock::time_point start = Clock::now();
    // Called directly on this thread, so the time is that of the handling alone, without any
    // transport.
    window->MessageReceived(&message);
    std::printf("%d new fields in one message: %.3f s\n", count, SecondsSince(start));
    const Clock::time_point again = Clock::now();
    // All names are known to the window by now, so the difference from the first figure is the
    // cost of new fields.
    window->MessageReceived(&message);
    std::printf("the same %d fields again: %.3f s\n", count, SecondsSince(again));
    BMessage one(STAT_MSG);
    one.AddString("id", "fields");
    one.AddFloat("field0", 1);
    const int kOnes = 1000;
    const Clock::time_point ones = Clock::now();
    for (int i = 0; i < kOnes; i++)
        window->MessageReceived(&one);
    std::printf("a one-sample message beside %d probes: %.1f us\n", count,
                SecondsSince(ones) / kOnes * 1e6);
    const Clock::time_point news = Clock::now();
    for (int i = 0; i < kOnes; i++) {
        // Unlike the message above, which is built once, this one is built inside the timed loop,
        // because each needs a name not seen before.
        BMessage fresh(STAT_MSG);
        fresh.AddString("id", "fields");
        fresh.AddFloat(("new" + std::to_string(i)).c_str(), 1);
        window->MessageReceived(&fresh);
    }
    std::printf("a message with one new field beside %d probes: %.1f us\n", count,
                SecondsSince(news) / kOnes * 1e6);
    const Clock::time_point quit = Clock::now();
    window->Lock();
    window->Quit();
    std::printf("the window with %d rows ends in %.3f s\n", count, SecondsSince(quit));
    return 0;
}

// The viewer in a child process of its own.
class Viewer {
public:
    // Returns once a messenger can reach the viewer, so callers may send at once. The words of
    // `prefix` go before the program, which lets a wrapper start it: with Descriptors' prefix the
    // command is prlimit --nofile=64 -- ZENTREL.
    Viewer(const char* program, const std::vector<std::string>& prefix = {})
    {
        char directory[] = "/tmp/zentrel-bench-XXXXXX";
        fRuntime = mkdtemp(directory);
        // Set in the parent, before the fork, so that the messengers of this process look in the
        // same directory as the viewer.
        setenv("KIT_RUNTIME_DIR", fRuntime.c_str(), 1);
        fPid = fork();
        if (fPid == 0) {
            setenv("KIT_DISPLAY", "headless", 1);
            // Shows and SettledList read the dump from this path with ".txt" added.
            setenv("KIT_HEADLESS_DUMP", (fRuntime + "/screen").c_str(), 1);
            std::vector<std::string> words = prefix;
            words.push_back(program);
            // The pointers lead into the strings of `words`, which must therefore stay unchanged
            // until execvp has copied them.
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            // Reached only when execvp fails. _exit ends the copied process without running the
            // cleanup that belongs to the parent.
            _exit(127);
        }
        while (!BMessenger(kZentrelSignature).IsValid())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Viewer()
    {
        if (fPid > 0)
            Terminate();
        std::system(("rm -rf " + fRuntime).c_str());
    }

    // Seconds from SIGTERM to the exit.
    double Terminate()
    {
        const Clock::time_point start = Clock::now();
        kill(fPid, SIGTERM);
        int status = 0;
        waitpid(fPid, &status, 0);
        // Marks the viewer as ended, so that the destructor does not signal it again. The check
        // there matters: kill with a pid of -1 goes to every process that this one may signal.
        fPid = -1;
        return SecondsSince(start);
    }

    // `key` must include the colon, as in "VmRSS:", since the text right after it is returned,
    // with its leading blanks and its unit. The result is empty when no line starts with the key
    // or the process is gone.
    std::string StatusText(const char* key) const
    {
        std::ifstream status("/proc/" + std::to_string(fPid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(key, 0) == 0)
                return line.substr(std::strlen(key));
        }
        return "";
    }
    // atol skips the leading blanks and stops at the unit. The memory lines are in KiB, so callers
    // shift by 10 for MiB: 20480 gives 20. A missing line gives 0.
    long Status(const char* key) const { return std::atol(StatusText(key).c_str()); }

    // User and system CPU time so far, in seconds.
    double CpuSeconds() const { return ::CpuSeconds(fPid); }

    // Whether the window list that the viewer dumps on SIGUSR1 (once its
    // display is there to catch it) holds `title`.
    bool Shows(const std::string& title) const
    {
        // SigCgt is a hexadecimal mask in which bit n - 1 stands for signal n. Until the viewer
        // has a handler for SIGUSR1, the signal's default action would end it, so nothing is sent
        // before the bit is set.
        const long caught = std::strtol(StatusText("SigCgt:").c_str(), nullptr, 16);
        if ((caught & (1L << (SIGUSR1 - 1))) == 0)
            return false;
        kill(fPid, SIGUSR1);
        // Time for the viewer to write its dump. It also paces the callers that loop on this
        // method without sleeping, and it limits how finely they can measure.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream list(fRuntime + "/screen.txt");
        std::string text((std::istreambuf_iterator<char>(list)), {});
        // The title has to fill its line up to the tab, so "id1" does not match the line of
        // "id10". The second test is for the first line, which has no newline before it.
        return text.find("\n" + title + "\t") != std::string::npos ||
               text.rfind(title + "\t", 0) == 0;
    }

    // The dumped window list once it has not changed for a second (the
    // settling second is part of any time measured with it).
    std::string SettledList() const
    {
        std::string last;
        for (int same = 0; same < 10;) {
            kill(fPid, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::ifstream list(fRuntime + "/screen.txt");
            std::string text((std::istreambuf_iterator<char>(list)), {});
            // Counts equal dumps in a row. A changed or empty dump sets it back to 0, so a viewer
            // that has not written a list yet does not pass as settled.
            same = !text.empty() && text == last ? same + 1 : 0;
            last = text;
        }
        return last;
    }
    // Each window takes one line of the dump, so the newlines give the number of windows.
    int SettledWindows() const
    {
        const std::string list = SettledList();
        return int(std::count(list.begin(), list.end(), '\n'));
    }
    // Gives -1 when no window has the title. The newline put before the list lets the first line
    // match like the others.
    long SettledHeight(const std::string& title) const
    {
        const std::string list = "\n" + SettledList();
        const size_t at = list.find("\n" + title + "\t");
        if (at == std::string::npos)
            return -1;
        // Index at + title.size() + 2 is the start of the field after the title. The search finds
        // the tab that ends this field, goes back to the last comma before it and reads the number
        // there: a field ending in ",400" gives 400.
        return std::atol(list.c_str() + list.rfind(',', list.find('\t', at + title.size() + 2)) +
                         1);
    }

    // Opens a raw connection to the viewer's socket, past the kit's messenger, so that a caller
    // can send incomplete frames or nothing at all. "%2F" is the escaped slash of the signature,
    // which a file name cannot hold. The caller owns the descriptor and closes it.
    int Connect() const
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = fRuntime + "/application%2Fx-vnd.tolvek-zentrel.socket";
        std::strcpy(address.sun_path, path.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        return fd;
    }

private:
    std::string fRuntime;
    pid_t fPid = -1;
};

int Windows(const char* program, int count)
{
    Viewer viewer(program);
    BMessenger client(kZentrelSignature);
    const Clock::time_point start = Clock::now();
    // Runs to `count` inclusive: a count of 3 sends id0, id1, id2 and then "marker". The marker
    // goes last through the same messenger, so its window tells that the ones before it have had
    // their turn.
    for (int i = 0; i <= count; i++) {
        BMessage message(STAT_MSG);
        message.AddString("id", i < count ? ("id" + std::to_string(i)).c_str() : "marker");
        message.AddFloat("x", float(i));
        client.SendMessage(&message);
    }
    while (!viewer.Shows("marker"))
        ;
    std::printf("%d windows open in %.2f s; memory %ld MiB\n", count, SecondsSince(start),
                viewer.Status("VmRSS:") >> 10);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::printf("3 s later: memory %ld MiB, peak %ld MiB\n", viewer.Status("VmRSS:") >> 10,
                viewer.Status("VmHWM:") >> 10);
    std::printf("SIGTERM ended the viewer in %.2f s\n", viewer.Terminate());
    return 0;
}

int Capped(const char* program, int count)
{
    Viewer viewer(program);
    BMessenger client(kZentrelSignature);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; i++) {
        BMessage message(STAT_MSG);
        message.AddString("id", ("id" + std::to_string(i)).c_str());
        message.AddFloat("x", float(i));
        client.SendMessage(&message);
    }
    // A marker would not do here, since past the cap a new id need not get a window. The end is
    // taken from a list that stops changing instead.
    const int windows = viewer.SettledWindows();
    std::printf("%d new ids: %d windows open, settled after %.2f s; memory %ld MiB\n", count,
                windows, SecondsSince(start), viewer.Status("VmRSS:") >> 10);
    const Clock::time_point names = Clock::now();
    // Spreads the names over messages of at most 1000: a count of 2500 sends n0 to n999, n1000 to
    // n1999 and n2000 to n2499.
    for (int m = 0; m * 1000 < count; m++) {
        BMessage message(STAT_MSG);
        message.AddString("id", "id1");
        for (int i = m * 1000; i < std::min(count, m * 1000 + 1000); i++)
            message.AddFloat(("n" + std::to_string(i)).c_str(), 1);
        client.SendMessage(&message);
    }
    const long height = viewer.SettledHeight("id1");
    std::printf("%d distinct names for one window: settled after %.2f s, window %ld px tall; "
                "memory %ld MiB, peak %ld MiB\n",
                count, SecondsSince(names), height, viewer.Status("VmRSS:") >> 10,
                viewer.Status("VmHWM:") >> 10);
    return 0;
}

// Sends an id without any values, which is enough for Frames, as it only waits for a window with
// that title.
void Open(const char* id)
{
    BMessage message(STAT_MSG);
    message.AddString("id", id);
    BMessenger(kZentrelSignature).SendMessage(&message);
}

int Frames(const char* program)
{
    Viewer viewer(program);
    // The headless display, which dumps its windows on SIGUSR1, comes with
    // the first window.
    Open("first");
    while (!viewer.Shows("first"))
        ;
    // Taken before the connections are made, as the idle figure to compare with.
    const long before = viewer.Status("VmRSS:");
    std::vector<int> fds;
    std::vector<std::thread> senders;
    std::atomic<bool> stop{false};
    for (int i = 0; i < 8; i++) {
        const int fd = viewer.Connect();
        fds.push_back(fd);
        // `fd` is copied because the loop variable ends with each pass. `stop` is shared by
        // reference, so the threads must be joined before this function returns.
        senders.emplace_back([fd, &stop] {
            // The frame's length with the lowest byte first: 4 * 2^24 = 67108864 bytes, which is
            // 64 MiB.
            const char prefix[4] = {0, 0, 0, 4};
            send(fd, prefix, 4, MSG_NOSIGNAL);
            const std::vector<char> filler(256 * 1024, 'x');
            // One byte less than announced, so the frame stays unfinished even when all of this is
            // sent.
            size_t left = (size_t(64) << 20) - 1;
            while (left > 0 && !stop) {
                // MSG_DONTWAIT makes a full socket return at once, so the thread gets to look at
                // `stop`; a blocking send could hold up the join below. MSG_NOSIGNAL turns a
                // connection closed by the viewer into an error instead of a SIGPIPE that would
                // end this process.
                const ssize_t n = send(fd, filler.data(), std::min(left, filler.size()),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    left -= size_t(n);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::printf("8 unfinished 64 MiB frames: memory %ld MiB (idle %ld MiB), peak %ld MiB\n",
                viewer.Status("VmRSS:") >> 10, before >> 10, viewer.Status("VmHWM:") >> 10);
    Open("beside");
    const Clock::time_point start = Clock::now();
    // Gives up after 10 s, so a printed time of about 10 s or more can mean that the window never
    // appeared.
    while (!viewer.Shows("beside") && SecondsSince(start) < 10)
        ;
    std::printf("a small client beside them served in %.2f s\n", SecondsSince(start));
    // The order matters: the flag lets the senders leave their loops, the joins wait for that, and
    // only then are the descriptors closed, so no thread sends on a closed one.
    stop = true;
    for (std::thread& sender : senders)
        sender.join();
    for (int fd : fds)
        close(fd);
    return 0;
}

int Descriptors(const char* program)
{
    // The limit of 64 applies to the viewer alone; this process keeps its own and can hold 200
    // connections.
    Viewer viewer(program, {"prlimit", "--nofile=64", "--"});
    std::vector<int> fds;
    for (int i = 0; i < 200; i++)
        fds.push_back(viewer.Connect());
    const double before = viewer.CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // CPU time over the 3 s of waiting: 0.3 s used prints as 10.0 %.
    std::printf("out of descriptors, 200 clients waiting: %.1f %% of a core\n",
                (viewer.CpuSeconds() - before) / 3 * 100);
    for (int fd : fds)
        close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "pulses")
        return Pulses();
    if (what == "fields")
        return Fields(argc > 2 ? std::atoi(argv[2]) : 10000);
    // A mode that lacks its arguments matches none of these tests and ends at the usage text with
    // status 2.
    if (what == "windows" && argc > 3)
        return Windows(argv[2], std::atoi(argv[3]));
    if (what == "capped" && argc > 3)
        return Capped(argv[2], std::atoi(argv[3]));
    if (what == "frames" && argc > 2)
        return Frames(argv[2]);
    if (what == "descriptors" && argc > 2)
        return Descriptors(argv[2]);
    std::fprintf(stderr, "usage: bench_robustness pulses | fields [N] | windows ZENTREL N | "
                         "capped ZENTREL N | frames ZENTREL | descriptors ZENTREL\n");
    return 2;
}
