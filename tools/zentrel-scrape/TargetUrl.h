// A URL to scrape, checked: http or https, with a host; or a target as
// Prometheus writes it, host:port, for http://host:port/metrics.
#ifndef ZENTREL_SCRAPE_TARGET_URL_H
#define ZENTREL_SCRAPE_TARGET_URL_H

#include <optional>
#include <string>

namespace tools::scrape {

struct TargetUrl {
    std::string url;      // for the transfer, spaces encoded
    std::string hostPort; // "host:port", the port filled in from the scheme
    std::string shown;    // for messages: without user, password and query

    // The URL, or nothing with what is wrong with `text` in `error` ("is not
    // a URL or host:port").
    static std::optional<TargetUrl> Parse(const std::string& text, std::string* error);
};

} // namespace tools::scrape

#endif
