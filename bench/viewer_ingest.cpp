// The viewer's whole intake path: 'stat' messages sent by a client process
// through the socket, decoded, queued, routed by the registry to a window and
// stored as samples in its probe. The client is this program, started again
// with --client.
#include "CountingViewer.h"

#include <Message.h>
#include <Messenger.h>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

int RunClient(const char* id, int32 messages, int32 floats)
{
    BMessenger viewer(kZentrelSignature);
    if (!viewer.IsValid())
        return 1;
    // Built once and sent unchanged each time, so the loop below measures sending rather than
    // building. With floats = 1000 it carries the values 0 to 999 under one name.
    BMessage message(STAT_MSG);
    message.AddString("id", id);
    for (int32 f = 0; f < floats; f++)
        message.AddFloat("value", float(f));
    for (int32 i = 0; i < messages; i++) {
        if (viewer.SendMessage(&message) != B_OK)
            return 1;
    }
    return 0;
}

pid_t StartClient(const std::string& id, int32 messages, int32 floats)
{
    // Named locals, because argv points into their buffers until posix_spawn returns.
    const std::string m = std::to_string(messages), f = std::to_string(floats);
    // Five entries before the null, in the order main() reads them back: id, messages, floats.
    char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--client"),
                    const_cast<char*>(id.c_str()),       const_cast<char*>(m.c_str()),
                    const_cast<char*>(f.c_str()),        nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

void WholePath(benchmark::State& state)
{
    const int32 floats = int32(state.range(0));
    // One pass carries 1,000,000 samples at one float per message, and 20,000 * 1000 = 20,000,000
    // at a thousand.
    const int32 messages = floats == 1 ? 1000000 : 20000;
    CountingViewer viewer;
    if (!viewer.Start()) {
        state.SkipWithError("no runtime directory");
        return;
    }

    // A running total, since one viewer serves every pass: with 1000 floats the waits are for
    // 20000, then 40000.
    int64 expected = 0;
    int iteration = 0;
    for (auto _ : state) {
        expected += messages;
        // A new id each pass: bench0, bench1 and so on.
        const pid_t client = StartClient("bench" + std::to_string(iteration++), messages, floats);
        viewer.WaitForMessages(expected);
        waitpid(client, nullptr, 0);
    }
    state.SetItemsProcessed(state.iterations() * messages);
    state.counters["samples_per_second"] = benchmark::Counter(
        double(state.iterations()) * messages * floats, benchmark::Counter::kIsRate);
}
// Wall time, because the client's work is in another process and would be missing from this
// thread's CPU time.
BENCHMARK(WholePath)
    ->ArgName("floats")
    ->Arg(1)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Checked before the benchmark library sees the arguments, so a client only sends and exits.
    if (argc == 5 && strcmp(argv[1], "--client") == 0)
        return RunClient(argv[2], atoi(argv[3]), atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
