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
    EXPECT_EQ(defaults->interval, std::chrono::seconds(1));
    EXPECT_EQ(defaults->maxSeries, 64u);
    EXPECT_EQ(defaults->maxBytes, 64u << 20);
    EXPECT_TRUE(defaults->matches.empty());
    EXPECT_FALSE(defaults->noStart);

    // Parsed only, never fetched: a host that no name service has.
    const auto all =
        Parse({"--interval", "250", "exporter.invalid:9100", "--match", "a|b", "--match=c",
               "--drop", "d.*", "--max-series=3", "--max-bytes", "2048", "--id", "fleet",
               "--window-by", "instance", "--no-start", "--", "http://b/m"},
              &error);
    ASSERT_TRUE(all.has_value()) << error;
    ASSERT_EQ(all->targets.size(), 2u);
    EXPECT_EQ(all->targets[0].url, "http://exporter.invalid:9100/metrics");
    EXPECT_EQ(all->targets[1].url, "http://b/m");
    EXPECT_EQ(all->interval, std::chrono::milliseconds(250));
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
        {{}, "no target to scrape"},
        {{"--match", "x"}, "no target to scrape"},
        {{"u"}, "'u' is not a URL or host:port"},
        {{"h:1/m"}, "'h:1/m' is not a URL or host:port"},
        {{"ftp://h/m"}, "'ftp://h/m' is not an http or https URL"},
        {{"h:1", "--bogus"}, "unknown option --bogus"},
        {{"h:1", "--interval"}, "--interval needs a value"},
        {{"h:1", "--interval", "5"}, "--interval: '5' is not from 10ms to 1d"},
        {{"h:1", "--interval", "x"}, "--interval: 'x' is not a duration"},
        {{"h:1", "--max-series", "0"}, "--max-series: '0' is not a whole number from 1 to 10000"},
        {{"h:1", "--max-bytes=-1"}, "--max-bytes: '-1' is not a whole number"},
        {{"h:1", "--match", "(a"}, "--match: '(a' is not a regular expression"},
        {{"h:1", "--drop", "[z-a]"}, "--drop: '[z-a]' is not a regular expression"},
        {{"h:1", "--id", ""}, "--id: '' is empty"},
        {{"h:1", "--window-by", "a-b"}, "--window-by: 'a-b' is not a label name"},
        {{"h:1", "--window-by", "1a"}, "--window-by: '1a' is not a label name"},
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
        {local, local, "http://" + local + "/metrics", "http://" + local + "/metrics"},
        {"[::1]:9100", "[::1]:9100", "http://[::1]:9100/metrics", "http://[::1]:9100/metrics"},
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
    for (const std::string& bad :
         {std::string("ftp://example.org/m"), std::string("file:///etc/passwd"),
          std::string("host"), std::string("host:1/metrics"), std::string()}) {
        std::string error;
        EXPECT_FALSE(TargetUrl::Parse(bad, &error).has_value()) << bad;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
