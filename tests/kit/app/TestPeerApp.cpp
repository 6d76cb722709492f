// A small application for the transport tests, run as a child process under
// its own signature. It checks that the messages it receives carry "seq"
// 0, 1, 2... (per "sender", when they carry one) and answers on standard
// output, one line per event:
//   ready                      listening, before any message
//   fds N hwm_kb=K             on 'fdct': its open descriptors, peak memory
//   count=N order=ok|bad       on 'coun'
//   done count=N order=ok|bad hwm_kb=K   on 'done'; then it quits
//   got ID                     on a 'stat' message, its "id"
//   ended                      Run() has returned
// Options: --stall-ms MS (sleep so long at the first message), --per-message-us
// US (sleep so long at every message), both to make the sender wait.
#include <AppResources.h>
#include <Application.h>
#include <Message.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <thread>

extern const app_resources kit_app_resources = {
    "application/x-vnd.zentrel-test-peer",
    B_SINGLE_LAUNCH,
    {1, 0, 0, B_APPV_DEVELOPMENT, 0, "test", "test peer"},
    B_APP_MIME_TYPE,
    nullptr,
    nullptr,
    nullptr,
};

namespace {

int CountOpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                count++;
        }
        closedir(dir);
    }
    return count - 1; // the directory itself
}

long PeakResidentKb()
{
    long peak = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), status) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                peak = std::atol(line + 6);
        }
        std::fclose(status);
    }
    return peak;
}

class PeerApp : public BApplication {
public:
    PeerApp(long stallMs, long perMessageUs)
        : BApplication("application/x-vnd.zentrel-test-peer"), fStallMs(stallMs),
          fPerMessageUs(perMessageUs)
    {
    }

    void ReadyToRun() override { Say("ready"); }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case 'fdct':
            Say("fds " + std::to_string(CountOpenDescriptors()) +
                " hwm_kb=" + std::to_string(PeakResidentKb()));
            break;
        case 'coun':
            Say(Counted());
            break;
        case 'done':
            Say("done " + Counted() + " hwm_kb=" + std::to_string(PeakResidentKb()));
            Quit();
            break;
        case 'stat':
            Say(std::string("got ") + (message->FindString("id") ? message->FindString("id") : ""));
            break;
        default:
            Sequenced(message);
            break;
        }
    }

private:
    void Sequenced(BMessage* message)
    {
        if (fCount == 0 && fStallMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fStallMs));
        if (fPerMessageUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(fPerMessageUs));
        int32 seq = -1;
        int32 sender = -1;
        message->FindInt32("sender", &sender);
        if (message->FindInt32("seq", &seq) != B_OK || seq != fNext[sender])
            fInOrder = false;
        fNext[sender] = seq + 1;
        fCount++;
    }

    std::string Counted() const
    {
        return "count=" + std::to_string(fCount) + " order=" + (fInOrder ? "ok" : "bad");
    }

    static void Say(const std::string& line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    long fStallMs;
    long fPerMessageUs;
    int32 fCount = 0;
    std::map<int32, int32> fNext; // the next "seq" of each "sender"
    bool fInOrder = true;
};

} // namespace

int main(int argc, char** argv)
{
    long stallMs = 0;
    long perMessageUs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--stall-ms") == 0)
            stallMs = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--per-message-us") == 0)
            perMessageUs = std::atol(argv[i + 1]);
    }
    auto* app = new PeerApp(stallMs, perMessageUs);
    const status_t init = app->InitCheck();
    app->Run();
    delete app;
    std::printf("ended\n");
    return init == B_OK || init == B_ALREADY_RUNNING ? 0 : 2;
}
