#include "TargetUrl.h"

#include <curl/curl.h>

#include <memory>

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
    const std::unique_ptr<char, TextDeleter> text(raw);
    return text.get();
}

} // namespace

std::optional<TargetUrl> TargetUrl::Parse(const std::string& text, std::string* error)
{
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    // Allows characters such as the braces and quotes of a federate query.
    if (url == nullptr || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        *error = "'" + text + "' is not a URL";
        return std::nullopt;
    }
    const std::string scheme = Part(url.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") {
        *error = "only http and https URLs are scraped, not " + scheme;
        return std::nullopt;
    }
    TargetUrl target;
    target.url = text;
    target.hostPort =
        Part(url.get(), CURLUPART_HOST) + ":" + Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
    target.shown = Part(url.get(), CURLUPART_URL);
    return target;
}
