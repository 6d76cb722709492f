// Fetches every target's URL at the same time, each within a time limit and
// a size limit: redirects followed at most 3 times, compressed responses
// taken, http and https only (redirects included).
#ifndef ZENTREL_SCRAPE_HTTP_FETCHER_H
#define ZENTREL_SCRAPE_HTTP_FETCHER_H

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tools::scrape {

struct FetchLimits {
    long timeoutMs = 1000;
    size_t maxBytes = size_t(64) << 20;
};

struct FetchOutcome {
    std::string body;  // the decoded response; empty on error
    std::string error; // empty when the target answered with 2xx
    std::chrono::steady_clock::time_point finished;
};

class HttpFetcher {
public:
    HttpFetcher(const std::vector<std::string>& urls, FetchLimits limits);
    ~HttpFetcher();
    HttpFetcher(const HttpFetcher&) = delete;
    HttpFetcher& operator=(const HttpFetcher&) = delete;

    // Fetches all URLs; returns when every one has ended, or soon after
    // `stop` became non-zero. Outcome(i) then holds the i-th URL's outcome.
    void FetchAll(const std::atomic<bool>& stop);
    const FetchOutcome& Outcome(size_t i) const;

private:
    struct Transfer;
    void Configure(Transfer& transfer) const;
    void Finish(Transfer& transfer, int code);

    FetchLimits fLimits;
    void* fMulti = nullptr; // a CURLM, which libcurl declares as void
    std::vector<std::unique_ptr<Transfer>> fTransfers;
};

} // namespace tools::scrape

#endif
