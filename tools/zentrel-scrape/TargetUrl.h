// A URL to scrape, checked: http or https, with a host.
#ifndef ZENTREL_SCRAPE_TARGET_URL_H
#define ZENTREL_SCRAPE_TARGET_URL_H

#include <optional>
#include <string>

namespace tools::scrape {

struct TargetUrl {
    std::string url;      // for the transfer, spaces encoded
    std::string hostPort; // "host:port", the port filled in from the scheme
    std::string shown;    // for messages: without user, password and query

    // The URL, or nothing with a one-line reason in `error`.
    static std::optional<TargetUrl> Parse(const std::string& text, std::string* error);
};

} // namespace tools::scrape

#endif
