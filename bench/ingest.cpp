// Ingest throughput: client processes send 'stat'-like messages over the
// kit's socket transport to a handler in an application running in a child
// process. Reports messages and samples per second and their ratio to the
// targets (1 000 000 one-float messages/s from one client; 50 000 000
// samples/s with 1000-float messages).
#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child registers its application under this name, and the senders find it by the same name.
const char kSignature[] = "application/x-vnd.zentrel-bench-ingest";
const uint32 kSync = 'sync';
const double kMessageTarget = 1e6;
const double kSampleTarget = 50e6;

// Counts what arrives; answers each 'sync' with one byte on a pipe, which
// tells the sender that everything it sent before has been handled.
class IngestApp : public BApplication {
public:
    explicit IngestApp(int syncFd) : BApplication(kSignature), fSyncFd(syncFd) {}

    // A sync returns early, so it is not counted as a message. The floats are counted through
    // GetInfo without being read, which keeps the handler's own work small beside the transport's.
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kSync) {
            const char byte = 1;
            (void)!write(fSyncFd, &byte, 1);
            return;
        }
        type_code type;
        int32 count = 0;
        if (message->GetInfo("value", &type, &count) == B_OK)
            fSamples += count;
        fMessages++;
    }

private:
    int fSyncFd;
    int64 fMessages = 0;
    int64 fSamples = 0;
};

// Owns the child process that runs IngestApp, its runtime directory and the pipe for sync answers.
// Get makes it on first use and the benchmarks share it; the destructor of the static ends the
// child when this process exits normally.
class Receiver {
public:
    static Receiver& Get()
    {
        static Receiver receiver;
        return receiver;
    }

    // Waits for `count` sync answers.
    void AwaitSyncs(int count)
    {
        char bytes[64];
        for (int got = 0; got < count;) {
            // One read may return several answers. It never asks for more than are still missing,
            // so it cannot take answers that belong to a later wait.
            const ssize_t n = read(fSync[0], bytes, std::min<size_t>(sizeof(bytes), count - got));
            // Zero means that the write end is closed, so the child is gone and no answer can
            // come.
            if (n <= 0)
                std::abort();
            got += int(n);
        }
    }

private:
    Receiver()
    {
        char pattern[] = "/tmp/zentrel-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr || pipe(fSync) != 0)
            std::abort();
        fDirectory = pattern;
        // Set before the fork, so that the child's application and the messengers in this process
        // use the same directory.
        setenv("KIT_RUNTIME_DIR", pattern, 1);
        fPid = fork();
        if (fPid == 0) {
            close(fSync[0]);
            auto* app = new IngestApp(fSync[1]);
            app->Run();
            delete app;
            _exit(0);
        }
        // With this copy of the write end left open, read would not report the end of the pipe
        // after the child's death, and AwaitSyncs would block instead of aborting.
        close(fSync[1]);
        // Ready once a messenger connects.
        for (int i = 0; i < 10000 && !BMessenger(kSignature).IsValid(); i++)
            usleep(1000);
    }

    ~Receiver()
    {
        kill(fPid, SIGTERM);
        // Waits for the child's end before the directory that it uses is removed.
        waitpid(fPid, nullptr, 0);
        const std::string command = "rm -rf '" + fDirectory + "'";
        (void)!std::system(command.c_str());
    }

    pid_t fPid = -1;
    int fSync[2] = {-1, -1};
    std::string fDirectory;
};

// All floats go under one name, so the handler gets their number from a single GetInfo call.
BMessage StatMessage(int samples)
{
    BMessage message('stat');
    message.AddString("id", "bench");
    for (int i = 0; i < samples; i++)
        message.AddFloat("value", float(i));
    return message;
}

// The caller's message is sent again and again, so building it is not part of the measured time.
// The sync goes last and adds one message that the reports leave out.
void SendAll(const BMessenger& messenger, BMessage& message, int64 count)
{
    for (int64 i = 0; i < count; i++)
        messenger.SendMessage(&message);
    messenger.SendMessage(kSync);
}

// `achieved` must be in the unit of `target`, messages or samples per second. For example, 20000
// messages of 1000 floats in 0.5 s are 40000000 samples/s, a ratio of 0.8 to kSampleTarget.
void Report(benchmark::State& state, int64 messages, int samples, double seconds, double target,
            double achieved)
{
    state.counters["msgs/s"] = double(messages) / seconds;
    state.counters["samples/s"] = double(messages) * samples / seconds;
    state.counters["target_ratio"] = achieved / target;
}

// One client: `samples` floats per message, `batch` messages per iteration.
void OneClient(benchmark::State& state, int samples, int64 batch, double target, bool bySamples)
{
    Receiver& receiver = Receiver::Get();
    BMessenger messenger(kSignature);
    BMessage message = StatMessage(samples);
    int64 sent = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SendAll(messenger, message, batch);
        receiver.AwaitSyncs(1);
        // The clock stops only at the sync answer, so the time covers the handling and not just
        // the sending.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sent += batch;
    }
    const double rate = double(sent) * (bySamples ? samples : 1) / seconds;
    Report(state, sent, samples, seconds, target, rate);
}

void BM_OneFloatMessages(benchmark::State& state)
{
    OneClient(state, 1, 200000, kMessageTarget, false);
}

void BM_ThousandFloatMessages(benchmark::State& state)
{
    OneClient(state, 1000, 20000, kSampleTarget, true);
}

// Eight client processes at once, `samples` floats per message.
void BM_EightClients(benchmark::State& state)
{
    const int kClients = 8;
    const int samples = int(state.range(0));
    const int64 perClient = samples == 1 ? 100000 : 5000;
    // Must come before the forks: the first call sets KIT_RUNTIME_DIR, which the clients inherit
    // and need to find the receiver.
    Receiver& receiver = Receiver::Get();
    int64 sent = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t clients[kClients];
        for (pid_t& client : clients) {
            client = fork();
            if (client == 0) {
                BMessage message = StatMessage(samples);
                SendAll(BMessenger(kSignature), message, perClient);
                // _exit skips the destructors of statics. With a plain exit each client would run
                // ~Receiver on its copy and kill the receiver that the others still use.
                _exit(0);
            }
        }
        // Each client ends with a sync of its own, so eight answers mean that the messages of all
        // eight are handled.
        receiver.AwaitSyncs(kClients);
        for (pid_t client : clients)
            waitpid(client, nullptr, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sent += perClient * kClients;
    }
    Report(state, sent, samples, seconds, samples == 1 ? kMessageTarget : kSampleTarget,
           double(sent) * samples / seconds);
}

BENCHMARK(BM_OneFloatMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ThousandFloatMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_EightClients)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
