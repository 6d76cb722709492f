// zentrel-scrape's command line and the URLs it takes.
#include "ScrapeOptions.h"
#include "TargetUrl.h"
#include "TinyHttpServer.h"

#include <gtest/gtest.h>

using namespace tools;
using namespace tools::scrape;

namespace {

std::optional<ScrapeOptions> Parse(const std::vector<std::string>& args, std::string* error)
{
    return ScrapeOptions::Parse(args, error);
}

TEST(ScrapeOptionsTest, DefaultsAndEveryOption)
{
    std::string error;
    const auto defaults = Parse({"http://a:1/metrics"}, &error);
    ASSERT_TRUE(defaults.has_value()) << error;
    EXPECT_EQ(defaults->intervalMs, 1000);
    EXPECT_EQ(defaults->maxSeries, 64u);
    EXPECT_EQ(defaults->maxBytes, 64u << 20);
    EXPECT_TRUE(defaults->matches.empty());
    EXPECT_FALSE(defaults->noStart);

    const auto all = Parse({"--interval", "250", "u1", "--match", "a|b", "--match=c", "--drop",
                            "d.*", "--max-series=3", "--max-bytes", "2048", "--id", "fleet",
                            "--window-by", "instance", "--no-start", "--", "--u2"},
                           &error);
    ASSERT_TRUE(all.has_value()) << error;
    EXPECT_EQ(all->urls, (std::vector<std::string>{"u1", "--u2"}));
    EXPECT_EQ(all->intervalMs, 250);
    EXPECT_EQ(all->matches, (std::vector<std::string>{"a|b", "c"}));
    EXPECT_EQ(all->drops, std::vector<std::string>{"d.*"});
    EXPECT_EQ(all->maxSeries, 3u);
    EXPECT_EQ(all->maxBytes, 2048u);
    EXPECT_EQ(all->id, "fleet");
    EXPECT_EQ(all->windowBy, "instance");
    EXPECT_TRUE(all->noStart);

    ASSERT_TRUE(Parse({"--help"}, &error).has_value());
    ASSERT_TRUE(Parse({"--version"}, &error).has_value());
}

TEST(ScrapeOptionsTest, RefusalsSayWhy)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{}, "no URL to scrape"},
        {{"--match", "x"}, "no URL to scrape"},
        {{"u", "--bogus"}, "unknown option '--bogus'"},
        {{"u", "--interval"}, "--interval needs a value"},
        {{"u", "--interval", "5"}, "--interval takes milliseconds from 10 to 86400000, not '5'"},
        {{"u", "--interval", "1s"}, "--interval takes milliseconds"},
        {{"u", "--max-series", "0"}, "--max-series takes a number from 1 to 10000, not '0'"},
        {{"u", "--max-bytes=-1"}, "--max-bytes takes a number of bytes"},
        {{"u", "--match", "(a"}, "--match takes a regular expression; '(a' is not one"},
        {{"u", "--drop", "[z-a]"}, "--drop takes a regular expression; '[z-a]' is not one"},
        {{"u", "--id", ""}, "--id needs a non-empty window id"},
        {{"u", "--window-by", "a-b"}, "--window-by takes a label name, not 'a-b'"},
        {{"u", "--window-by", "1a"}, "--window-by takes a label name, not '1a'"},
    };
    for (const auto& [args, reason] : refusals) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error).has_value()) << reason;
        EXPECT_EQ(error.substr(0, reason.size()), reason);
    }
}

TEST(TargetUrlTest, HostAndPortNameTheWindowAndSecretsStayOutOfMessages)
{
    struct Case {
        std::string url;
        std::string hostPort;
        std::string shown;
        std::string fetched = ""; // when not `url`
    };
    // Only parsed, never fetched; a free port all the same.
    const std::string local = "localhost:" + std::to_string(FreeLoopbackPort());
    const Case cases[] = {
        {"http://" + local + "/metrics", local, "http://" + local + "/metrics"},
        {"http://example.org/metrics", "example.org:80", "http://example.org/metrics"},
        {"https://example.org/m", "example.org:443", "https://example.org/m"},
        {"http://[::1]:9090/federate?match[]={job=\"node\"}", "[::1]:9090",
         "http://[::1]:9090/federate"},
        {"https://me:secret@example.org:8443/m?token=abc#top", "example.org:8443",
         "https://example.org:8443/m"},
        {"http://p:9090/federate?match[]={job=\"node\", instance=~\"a.*\"}", "p:9090",
         "http://p:9090/federate",
         "http://p:9090/federate?match[]={job=\"node\",+instance=~\"a.*\"}"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<TargetUrl> url = TargetUrl::Parse(c.url, &error);
        ASSERT_TRUE(url.has_value()) << c.url << ": " << error;
        EXPECT_EQ(url->url, c.fetched.empty() ? c.url : c.fetched);
        EXPECT_EQ(url->hostPort, c.hostPort);
        EXPECT_EQ(url->shown, c.shown);
    }
    for (const std::string& bad : {std::string("ftp://example.org/m"),
                                   std::string("file:///etc/passwd"), local, std::string()}) {
        std::string error;
        EXPECT_FALSE(TargetUrl::Parse(bad, &error).has_value()) << bad;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
