// zentrel-feed's throughput in samples per second: its line parser alone,
// and the whole road from a pipe through the zentrel-feed program to
// samples stored in a running viewer (this process), for 1e7 lines of one
// column ("dd.ddd") and 1e6 lines of ten.
#include "CountingViewer.h"
#include "LineParser.h"
#include "LineSink.h"
#include "ProbeTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace tools;
using namespace tools::feed;

// StartFeeder passes this on, so that the feeder gets this process's environment.
extern char** environ;

namespace {

// `lines` lines of `columns` numbers "dd.ddd", separated by blanks.
std::string Lines(int64 lines, int columns)
{
    std::string text;
    // Each number takes six characters and one separator, a blank or the newline, so ten columns
    // make 70 bytes a line and the text grows without reallocating.
    text.reserve(size_t(lines) * size_t(columns) * 7);
    char number[16];
    for (int64 i = 0; i < lines; i++) {
        for (int c = 0; c < columns; c++) {
            // The remainder keeps the value below 100, so the width stays at six: i = 1 and c = 2
            // give 9 / 1000, written "00.009", and the largest is "99.999".
            std::snprintf(number, sizeof number, "%06.3f", double((i * 7 + c) % 100000) / 1000);
            text += number;
            text += c + 1 < columns ? ' ' : '\n';
        }
    }
    return text;
}

class CountingSink : public LineSink {
public:
    void Sample(int32, float value) override
    {
        samples++;
        sum += value;
    }
    void BadToken(std::string_view) override { bad++; }
    void BadRow(const std::string&) override { bad++; }
    int64 samples = 0;
    int64 bad = 0;
    double sum = 0;
};

// Hands over one line at a time, without its newline. For a last line that has none, find returns
// npos: substr then takes the whole rest, and the rest is removed, which ends the loop.
void ParseAll(std::string_view text, LineParser* parser, LineSink* sink)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        parser->Parse(text.substr(0, end), sink);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

void Parser(benchmark::State& state)
{
    const int columns = int(state.range(0));
    // Both cases parse a million samples per iteration: 1000000 lines of one, or 100000 lines of
    // ten.
    const std::string text = Lines(columns == 1 ? 1000000 : 100000, columns);
    ProbeTable probes;
    LineParser parser(&probes, LineFormat::Detect, {});
    CountingSink sink;
    for (auto _ : state)
        ParseAll(text, &parser, &sink);
    state.counters["samples_per_second"] =
        benchmark::Counter(double(sink.samples), benchmark::Counter::kIsRate);
    if (sink.bad != 0)
        state.SkipWithError("bad tokens in generated lines");
}
BENCHMARK(Parser)->ArgName("columns")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// zentrel-feed reading a pipe; the write end in `input`.
pid_t StartFeeder(const std::string& id, int* input)
{
    int pipeFds[2];
    // O_CLOEXEC keeps the write end out of the child. If the feeder held a copy of it, it would
    // not see the end of its input when EndToEnd closes this one. The dup2 action gives the child
    // its standard input without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    char* argv[] = {const_cast<char*>(ZENTREL_FEED_PROGRAM), const_cast<char*>("--no-start"),
                    const_cast<char*>("--id"), const_cast<char*>(id.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, ZENTREL_FEED_PROGRAM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    *input = pipeFds[1];
    return spawned == 0 ? pid : -1;
}

// A pipe may take only part of the bytes, so this goes on with the rest until nothing is left. On
// an error it returns without telling the caller.
void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written <= 0)
            return;
        bytes.remove_prefix(size_t(written));
    }
}

void EndToEnd(benchmark::State& state)
{
    const int columns = int(state.range(0));
    const int64 lines = columns == 1 ? 10000000 : 1000000;
    const std::string text = Lines(lines, columns);
    CountingViewer viewer;
    if (!viewer.Start()) {
        state.SkipWithError("no runtime directory");
        return;
    }

    int64 expected = 0;
    int iteration = 0;
    for (auto _ : state) {
        // Cumulative, because one viewer serves all iterations: with one column the second
        // iteration waits for 20000000 samples.
        expected += lines * columns;
        int input = -1;
        const pid_t feeder = StartFeeder("bench" + std::to_string(iteration++), &input);
        if (feeder < 0) {
            state.SkipWithError("zentrel-feed did not start");
            break;
        }
        WriteAll(input, text);
        // Ends the feeder's input. It has to come before waitpid, which waits for the feeder to
        // exit.
        close(input);
        viewer.WaitForSamples(expected);
        waitpid(feeder, nullptr, 0);
    }
    state.counters["samples_per_second"] = benchmark::Counter(
        double(state.iterations()) * double(lines * columns), benchmark::Counter::kIsRate);
}
BENCHMARK(EndToEnd)
    ->ArgName("columns")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
