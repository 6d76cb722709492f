// zentrel-statsd's throughput. Parsed: statsd lines per second through the
// line parser and aggregator alone (goal 5 000 000). Received: lines per
// second sent over UDP loopback at a fixed rate to the daemon's receiving
// path (batched receives into the aggregator), with what was lost; the
// highest rate with nothing lost is the figure (goal 1 000 000).
#include "ListeningSockets.h"
#include "StatsdAggregator.h"
#include "UdpBatchReader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tools;
using namespace tools::statsd;

namespace {

// Packets as clients send them: many lines up to an Ethernet frame.
constexpr size_t kPacketBytes = 1400;

// Lines of `kinds` ("c", "g", "ms", "s") over `names` series, in packets.
std::vector<std::string> Packets(size_t lines, size_t names, std::vector<std::string> kinds,
                                 const std::string& suffix = "")
{
    std::vector<std::string> packets(1);
    for (size_t i = 0; i < lines; i++) {
        const std::string& kind = kinds[i % kinds.size()];
        const std::string line = "app" + std::to_string(i % 7) + ".metric." +
                                 std::to_string(i % names) + kind + ":" + std::to_string(i % 1000) +
                                 "|" + kind + suffix;
        if (packets.back().size() + line.size() + 1 > kPacketBytes)
            packets.emplace_back();
        packets.back() += line + "\n";
    }
    return packets;
}

void Parse(benchmark::State& state, const std::vector<std::string>& packets, size_t lines,
           AggregatorSettings settings = {})
{
    StatsdAggregator aggregator(settings);
    int rounds = 0;
    for (auto _ : state) {
        for (const std::string& packet : packets)
            aggregator.IngestPacket(packet);
        // A flush now and then, as the daemon does, keeps timers small.
        if (++rounds % 100 == 0)
            benchmark::DoNotOptimize(aggregator.Flush(1));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * lines));
    state.counters["goal_ratio"] =
        benchmark::Counter(double(state.iterations() * lines) / 5e6, benchmark::Counter::kIsRate);
}

void BM_ParseCounters(benchmark::State& state)
{
    Parse(state, Packets(10000, 1000, {"c"}), 10000);
}
BENCHMARK(BM_ParseCounters);

void BM_ParseMixed(benchmark::State& state)
{
    Parse(state, Packets(10000, 1000, {"c", "g", "ms", "c", "s"}), 10000);
}
BENCHMARK(BM_ParseMixed);

void BM_ParseTaggedWithRates(benchmark::State& state)
{
    AggregatorSettings settings;
    settings.tagsInNames = true;
    Parse(state, Packets(10000, 1000, {"c", "ms"}, "|@0.5|#env:prod,host:a"), 10000, settings);
}
BENCHMARK(BM_ParseTaggedWithRates);

// The receiving side: the daemon's reader and aggregator on one thread.
struct Receiver {
    explicit Receiver(int fd) : thread([this, fd] { Run(fd); }) {}
    void Run(int fd)
    {
        UdpBatchReader reader;
        auto quietSince = std::chrono::steady_clock::now();
        for (;;) {
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 10) == 1) {
                reader.Read(fd, &aggregator, 16);
                quietSince = std::chrono::steady_clock::now();
            } else if (sendersDone && std::chrono::steady_clock::now() - quietSince >
                                          std::chrono::milliseconds(200)) {
                return;
            }
        }
    }
    StatsdAggregator aggregator{{}};
    std::atomic<bool> sendersDone{false};
    std::thread thread;
};

// Sends `packets` round and round at `linesPerSecond` for `seconds`, in 1 ms
// steps; the lines it sent.
uint64_t SendAtRate(const sockaddr* to, socklen_t length, const std::vector<std::string>& packets,
                    size_t linesPerPacket, double linesPerSecond, double seconds)
{
    const int fd = socket(to->sa_family, SOCK_DGRAM, 0);
    const auto start = std::chrono::steady_clock::now();
    uint64_t sentPackets = 0;
    size_t next = 0;
    for (;;) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= seconds)
            break;
        const auto due = uint64_t(elapsed * linesPerSecond / double(linesPerPacket));
        while (sentPackets < due) {
            const std::string& packet = packets[next++ % packets.size()];
            if (sendto(fd, packet.data(), packet.size(), 0, to, length) < 0)
                break;
            sentPackets++;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(fd);
    return sentPackets * linesPerPacket;
}

void ReceiveAtRate(benchmark::State& state, size_t linesPerPacket)
{
    const double rate = double(state.range(0));
    constexpr int kSenders = 2;
    constexpr double kSeconds = 1.0;
    // Same-sized packets, so that the lines sent are the packets times this.
    std::vector<std::string> packets;
    for (size_t i = 0; i < 64; i++) {
        std::string packet;
        for (size_t line = 0; line < linesPerPacket; line++)
            packet += "app.m" + std::to_string((i + line) % 100) + ":1|c\n";
        packets.push_back(packet);
    }
    std::string error;
    ListeningSockets sockets;
    if (!sockets.Open({*ListenAddress::Parse("127.0.0.1:0", &error)}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const ListenAddress& address = sockets.Endpoints()[0].address;
    uint64_t sent = 0;
    uint64_t received = 0;
    for (auto _ : state) {
        Receiver receiver(sockets.Endpoints()[0].udp);
        std::vector<std::thread> senders;
        std::atomic<uint64_t> sentNow{0};
        for (int i = 0; i < kSenders; i++)
            senders.emplace_back([&] {
                sentNow += SendAtRate(address.Address(), address.Length(), packets, linesPerPacket,
                                      rate / kSenders, kSeconds);
            });
        for (std::thread& sender : senders)
            sender.join();
        receiver.sendersDone = true;
        receiver.thread.join();
        sent += sentNow;
        received += receiver.aggregator.Flush(1).counts.lines;
    }
    state.counters["sent_lines_per_s"] = double(sent) / kSeconds / double(state.iterations());
    state.counters["lost_lines"] = double(sent - received);
    state.counters["lossless"] = sent == received ? 1 : 0;
}

void BM_ReceiveUdpPackets(benchmark::State& state)
{
    ReceiveAtRate(state, 60); // about 1000 bytes a packet
}
BENCHMARK(BM_ReceiveUdpPackets)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Arg(6000000)
    ->Arg(8000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReceiveUdpOneLinePerPacket(benchmark::State& state)
{
    ReceiveAtRate(state, 1);
}
BENCHMARK(BM_ReceiveUdpOneLinePerPacket)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Arg(800000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
