// Fetching over HTTP from targets on loopback that answer, fail, redirect,
// compress, stay silent or send too much, all in one round.
#include "HttpFetcher.h"
#include "TinyHttpServer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>

using namespace tools;
using namespace tools::scrape;

namespace {

// Fetches from small loopback servers with HttpFetcher and checks the body or error kept for each
// URL. The first test lets one fetcher visit good and bad targets together, twice; the second
// checks that the stop flag ends a round still waiting. Outcome(i) belongs to the i-th URL given
// to the constructor, so the case table, URL list and outcomes share one order.
std::string Gzipped(const std::string& text)
{
    z_stream stream = {};
    // 15 asks for the largest window, and the added 16 makes zlib write a gzip header and trailer
    // instead of its own, to match Content-Encoding: gzip.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The single Z_FINISH call below completes the stream only if all output fits, hence a buffer
    // sized by deflateBound, which needs the initialised stream.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// /r<n> redirects n times before it answers; /ftp redirects to ftp.
TinyHttpServer::Handler Redirects()
{
    return [](int socket, const std::string& path, const std::atomic<bool>&) {
        std::string location;
        // Each answer points one step lower: /r3 leads to /r2, /r1 and /r0, three redirects, which
        // are still followed; /r4 needs a fourth and fails.
        if (path == "/ftp")
            location = "ftp://127.0.0.1/metrics";
        else if (path.size() > 2 && path[1] == 'r' && path[2] != '0')
            location = "/r" + std::to_string(std::stoi(path.substr(2)) - 1);
        if (location.empty())
            TinyHttpServer::Respond(200, "arrived 1\n")(socket, path, {});
        else
            TinyHttpServer::SendAll(socket,
                                    "HTTP/1.1 302 Found\r\nLocation: " + location +
                                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
}

constexpr size_t kMaxBytes = 1 << 20;

TEST(HttpFetcherTest, OneRoundOfTargetsThatAnswerFailOrMisbehave)
{
    const std::string exposition = "# TYPE up gauge\nup 1\n";
    TinyHttpServer plain(TinyHttpServer::Respond(200, exposition));
    TinyHttpServer gzipped(
        TinyHttpServer::Respond(200, Gzipped(exposition), "Content-Encoding: gzip\r\n"));
    TinyHttpServer failing(TinyHttpServer::Respond(500, "oops"));
    TinyHttpServer silent(TinyHttpServer::Silent());
    TinyHttpServer endless(TinyHttpServer::Endless(size_t(100) << 20));
    TinyHttpServer large(TinyHttpServer::Respond(200, std::string(kMaxBytes + 1, 'x')));
    TinyHttpServer redirects(Redirects());
    const RefusingPort refusing;
    // The second string is how the error must begin; empty means success. The first two rows must
    // stay first, as the body check expects the exposition text from indexes 0 and 1 only.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {plain.Url(), ""},
        {gzipped.Url(), ""},
        {failing.Url(), "HTTP status 500"},
        {"http://127.0.0.1:" + std::to_string(refusing.Port()) + "/metrics", "Failed to connect"},
        {silent.Url(), "no complete response within 500 ms"},
        {endless.Url(), "the response is larger than 1048576 bytes (--max-bytes)"},
        {large.Url(), "the response is larger than 1048576 bytes (--max-bytes)"},
        {redirects.Url("/r3"), ""},
        {redirects.Url("/r4"), "Maximum (3) redirects followed"},
        {redirects.Url("/ftp"), "Protocol \"ftp\" not supported"},
    };
    std::vector<std::string> urls;
    for (const auto& c : cases)
        urls.push_back(c.first);
    HttpFetcher fetcher(urls, FetchLimits{500, kMaxBytes});
    const std::atomic<bool> stop{false};
    // A second round with the same fetcher shows that bodies and errors are replaced, not added to
    // those of the first.
    for (int round = 0; round < 2; round++) {
        fetcher.FetchAll(stop);
        for (size_t i = 0; i < cases.size(); i++) {
            const FetchOutcome& outcome = fetcher.Outcome(i);
            const std::string& error = cases[i].second;
            EXPECT_EQ(outcome.error.substr(0, error.size()), error) << cases[i].first;
            if (error.empty())
                EXPECT_EQ(outcome.body, i < 2 ? exposition : "arrived 1\n") << cases[i].first;
            else
                EXPECT_EQ(outcome.body, "") << cases[i].first;
        }
    }
}

TEST(HttpFetcherTest, AStopEndsARoundThatWaitsForASilentTarget)
{
    std::atomic<int> asked{0};
    TinyHttpServer silent([&](int socket, const std::string& path, const std::atomic<bool>& s) {
        asked++;
        TinyHttpServer::Silent()(socket, path, s);
    });
    // The time limit is an hour, so a prompt end of the round comes from the stop flag.
    HttpFetcher fetcher({silent.Url()}, FetchLimits{3600000, kMaxBytes});
    std::atomic<bool> stop{false};
    std::thread round([&] { fetcher.FetchAll(stop); });
    // Waits for the request to arrive, so that the stop falls in mid-round. EXPECT, not ASSERT:
    // returning here would destroy a thread still joinable, which ends the program.
    EXPECT_TRUE(WaitFor([&] { return asked > 0; }));
    stop = true;
    round.join();
}

} // namespace
