/*
 * Checks a target with libcurl's URL parser and reads the three texts of a TargetUrl from one
 * handle. The order counts, since the handle is stripped for the last text only after the other
 * two have been read.
 */
#include "TargetUrl.h"

#include <curl/curl.h>

#include <memory>

namespace tools::scrape {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::string Part(CURLU* url, CURLUPart part, unsigned int flags = 0)
{
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, flags) != CURLUE_OK)
        return {};
    // libcurl allocates the text, so curl_free has to release it once it is copied; a part that is
    // absent gives an empty string.
    const std::unique_ptr<char, TextDeleter> text(raw);
    return text.get();
}

} // namespace

std::optional<TargetUrl> TargetUrl::Parse(const std::string& given, std::string* error)
{
    // A target as Prometheus writes it, host:port, is its metrics page.
    const bool hostPort = given.find("://") == std::string::npos;
    // Without a scheme, host:9100 passes, while plain host and host:9100/metrics are refused.
    if (hostPort &&
        (given.find('/') != std::string::npos || given.find(':') == std::string::npos)) {
        *error = "is not a URL or host:port";
        return std::nullopt;
    }
    const std::string text = hostPort ? "http://" + given + "/metrics" : given;
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    // Braces and quotes, as in a federate query, pass as they are; spaces
    // between a selector's matchers are encoded.
    const unsigned int flags = CURLU_ALLOW_SPACE | CURLU_URLENCODE;
    if (url == nullptr ||
        curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) {
        *error = "is not a URL or host:port";
        return std::nullopt;
    }
    const std::string scheme = Part(url.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") {
        *error = "is not an http or https URL";
        return std::nullopt;
    }
    TargetUrl target;
    target.url = Part(url.get(), CURLUPART_URL);
    target.hostPort =
        Part(url.get(), CURLUPART_HOST) + ":" + Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // Setting a part to null removes it from the handle; target.url is a copy and keeps it for the
    // transfer.
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
    target.shown = Part(url.get(), CURLUPART_URL);
    return target;
}

} // namespace tools::scrape
