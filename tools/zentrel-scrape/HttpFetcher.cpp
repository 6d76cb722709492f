/*
 * Fetches a fixed list of URLs side by side on the calling thread, using one libcurl multi handle.
 * The constructor sets up a Transfer per URL, and these handles are used again by each FetchAll,
 * which lets libcurl keep connections open between rounds. During a round Write gathers the bodies
 * and Finish turns each completed transfer into its outcome. Outcomes are in the order of the URLs
 * and are overwritten by the next round.
 */
#include "HttpFetcher.h"

#include <curl/curl.h>

#include <mutex>

namespace tools::scrape {

namespace {

// Asks for the text format, which every exporter and server speaks.
const char* const kAccept = "Accept: text/plain;version=0.0.4;q=1,*/*;q=0.1";
constexpr long kMaxRedirects = 3;
// How often a running transfer looks at the stop flag.
constexpr int kPollMs = 100;

// libcurl's global setup must not be run by several threads at once, so all fetchers in the
// process share one call.
void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// libcurl holds the address of this object and of its error buffer, so it must not move. The
// fetcher keeps each one behind a unique_ptr, which lets the vector grow without moving it.
struct HttpFetcher::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    size_t maxBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    FetchOutcome outcome;

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // The limit itself is allowed: with 100 allowed and 90 held, 10 more bytes fit and 11 do
        // not. The bytes counted are those after decoding, so a small compressed response can
        // still exceed it.
        if (transfer->outcome.body.size() + bytes > transfer->maxBytes) {
            transfer->tooLarge = true;
            return 0; // ends the transfer with a write error
        }
        transfer->outcome.body.append(data, bytes);
        return bytes;
    }
};

HttpFetcher::HttpFetcher(const std::vector<std::string>& urls, FetchLimits limits) : fLimits(limits)
{
    InitialiseOnce();
    fMulti = curl_multi_init();
    for (const std::string& url : urls) {
        auto transfer = std::make_unique<Transfer>();
        transfer->url = url;
        transfer->maxBytes = limits.maxBytes;
        transfer->easy = curl_easy_init();
        transfer->headers = curl_slist_append(nullptr, kAccept);
        Configure(*transfer);
        fTransfers.push_back(std::move(transfer));
    }
}

void HttpFetcher::Configure(Transfer& transfer) const
{
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Covers the whole transfer, from connecting through redirects to the last byte.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, fLimits.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl decodes
    // Refuses a response by its announced length before the body is read; Write catches those that
    // announce none or grow when decoded.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(fLimits.maxBytes));
    // libcurl does not copy this list, so it has to live until the easy handle is cleaned up.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "zentrel-scrape/" ZENTREL_VERSION);
    // Keeps libcurl from using signals for timeouts, which does not go well with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Lets FetchAll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
}

HttpFetcher::~HttpFetcher()
{
    // Easy handles leave the multi handle before they are cleaned up, and the multi handle goes
    // last.
    for (const auto& transfer : fTransfers) {
        curl_multi_remove_handle(fMulti, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        curl_slist_free_all(transfer->headers);
    }
    curl_multi_cleanup(fMulti);
}

const FetchOutcome& HttpFetcher::Outcome(size_t i) const
{
    // An index past the last URL throws std::out_of_range.
    return fTransfers.at(i)->outcome;
}

void HttpFetcher::FetchAll(const std::atomic<bool>& stop)
{
    for (const auto& transfer : fTransfers) {
        transfer->outcome.body.clear();
        transfer->outcome.error.clear();
        transfer->tooLarge = false;
        transfer->errorText[0] = '\0';
        curl_multi_add_handle(fMulti, transfer->easy);
    }
    // Starts at the number of transfers so that the loop is entered; with no URLs nothing is done.
    int running = static_cast<int>(fTransfers.size());
    while (running > 0 && !stop) {
        if (curl_multi_perform(fMulti, &running) != CURLM_OK)
            break;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(fMulti, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result is read before the call, because Finish removes the handle and the
            // message is not valid after that.
            Finish(*transfer, message->data.result);
        }
        // Returns early when a socket has work, so the interval only bounds how long a set stop
        // flag can go unnoticed.
        if (running > 0)
            curl_multi_poll(fMulti, nullptr, 0, kPollMs, nullptr);
    }
    // Takes out the transfers that a stop or an error left unfinished, so that the next round can
    // add them again. Those that Finish removed are not affected.
    for (const auto& transfer : fTransfers)
        curl_multi_remove_handle(fMulti, transfer->easy);
}

void HttpFetcher::Finish(Transfer& transfer, int code)
{
    curl_multi_remove_handle(fMulti, transfer.easy);
    FetchOutcome& outcome = transfer.outcome;
    outcome.finished = std::chrono::steady_clock::now();
    const auto result = static_cast<CURLcode>(code);
    // Checked first, since a body cut off by Write reaches here as a plain write error.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        outcome.error = "the response is larger than " + std::to_string(fLimits.maxBytes) +
                        " bytes (--max-bytes)";
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        outcome.error = "no complete response within " + std::to_string(fLimits.timeoutMs) + " ms";
    } else if (result != CURLE_OK) {
        outcome.error =
            transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(result);
    } else {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        // libcurl counts a 404 as a successful transfer, so the status is checked apart from the
        // result.
        if (status < 200 || status > 299)
            outcome.error = "HTTP status " + std::to_string(status);
    }
    // An outcome with an error has no body, so an error page is not taken for metrics.
    if (!outcome.error.empty()) {
        outcome.body.clear();
        if (transfer.tooLarge)
            outcome.body.shrink_to_fit(); // no 64 MiB kept for a target that sends too much
    }
}

} // namespace tools::scrape
