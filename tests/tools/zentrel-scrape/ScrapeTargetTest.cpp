// One target's responses, scrape after scrape, to what each window shows:
// types and roles, rates, selection, names, limits, and the target's health.
#include "ScrapeTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace tools;
using namespace tools::scrape;

namespace {

// One scrape: its time, and the response or the fetch's error.
struct Scrape {
    double time;
    std::string body;
    std::string error = "";
};

struct Case {
    const char* what;
    std::vector<Scrape> scrapes;
    // Each scrape's updates as "window: probe=value ..." joined by " | ",
    // the scrapes joined by " / ".
    std::string shown;
    std::vector<std::string> matches = {};
    std::vector<std::string> drops = {};
    std::string windowBy = "";
    size_t maxSeries = 64;
    std::vector<std::string> notices = {};
    size_t maxWindows = 32;
};

std::string Show(const std::vector<StatGroup>& updates)
{
    std::string text;
    for (const StatGroup& update : updates) {
        text += (text.empty() ? "" : " | ") + update.id + ":";
        for (const StatField& value : update.fields) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", double(value.value));
            text += " " + value.name + "=" + number;
        }
    }
    return text;
}

const char* const kUrl = "http://user:secret@h:9100/metrics?x=1";
const char* const kShown = "http://h:9100/metrics";

const char* const kHistogram = "# TYPE h histogram\nh_bucket{le=\"1\"} 1\nh_bucket{le=\"+Inf\"} 2\n"
                               "h_sum 3\nh_count 2\n";
const char* const kHistogramLater = "# TYPE h histogram\nh_bucket{le=\"1\"} 3\n"
                                    "h_bucket{le=\"+Inf\"} 6\nh_sum 9\nh_count 6\n";

const std::vector<Case> kCases = {
    {"gauges and untyped series show their value",
     {{0, "# TYPE g gauge\ng 2.5\nu 7\n"}},
     "h:9100: up=1 g=2.5 u=7"},
    {"counters show their increase per second, from the second scrape on",
     {{0, "# TYPE c counter\nc 10\nd_total 4\n"}, {2, "# TYPE c counter\nc 30\nd_total 10\n"}},
     "h:9100: up=1 / h:9100: up=1 c=10 d_total=3"},
    {"federation's untyped _total is a counter, and OpenMetrics' counter family too",
     {{0, "# TYPE a_total untyped\na_total 1\n# TYPE o counter\no_total 5\n"},
      {1, "# TYPE a_total untyped\na_total 3\n# TYPE o counter\no_total 6\n"}},
     "h:9100: up=1 / h:9100: up=1 a_total=2 o_total=1"},
    {"a counter that falls was reset: its rate counts from 0",
     {{0, "c_total 100\n"}, {1, "c_total 10\n"}, {2, "c_total 15\n"}},
     "h:9100: up=1 / h:9100: up=1 c_total=10 / h:9100: up=1 c_total=5"},
    {"with timestamps, rates go by them; an unchanged time repeats the rate",
     {{0, "c_total 10 1000\n"},
      {1, "c_total 20 2000\n"},
      {2, "c_total 20 2000\n"},
      {3, "c_total 40 4000\n"}},
     "h:9100: up=1 / h:9100: up=1 c_total=10 / h:9100: up=1 c_total=10 / h:9100: up=1 c_total=10"},
    {"a series whose type changes starts again",
     {{0, "# TYPE a gauge\na 5\n"}, {1, "# TYPE a counter\na 7\n"}, {2, "# TYPE a counter\na 9\n"}},
     "h:9100: up=1 a=5 / h:9100: up=1 / h:9100: up=1 a=2"},
    {"a type that hides a series hides it from then on",
     {{0, "# TYPE x gauge\nx_created 5\n"}, {1, "# TYPE x counter\nx_created 6\n"}},
     "h:9100: up=1 x_created=5 / h:9100: up=1"},
    {"series seen before come in another order, with new ones among them and some gone",
     {{0, "a 1\nb{x=\"1\"} 2\nc 3\n"}, {1, "c 4\nb{x=\"1\"} 5\nd 6\n"}, {2, "a 7\nd 8\n"}},
     "h:9100: up=1 a=1 b{x=1}=2 c=3 / h:9100: up=1 c=4 b{x=1}=5 d=6 / h:9100: up=1 a=7 d=8"},
    {"summaries: quantiles as gauges; _sum and _count only when matched",
     {{0, "# TYPE s summary\ns{quantile=\"0.5\"} 3\ns_sum 10\ns_count 2\n"}},
     "h:9100: up=1 s{quantile=0.5}=3"},
    {"histograms show nothing by default",
     {{0, kHistogram}, {1, kHistogramLater}},
     "h:9100: up=1 / h:9100: up=1"},
    {"histogram buckets when a --match names them, as rates",
     {{0, kHistogram}, {1, kHistogramLater}},
     "h:9100: up=1 / h:9100: up=1 h_bucket{le=1}=2 h_bucket{le=+Inf}=4",
     {"h_bucket"}},
    {"a --match of a bucket's whole text alone does not name it",
     {{0, kHistogram}},
     "h:9100: up=1",
     {"h_bucket\\{le=\"1\"\\}"}},
    {"a --match of the family takes sum and count too",
     {{0, kHistogram}, {1, kHistogramLater}},
     "h:9100: up=1 / h:9100: up=1 h_bucket{le=1}=2 h_bucket{le=+Inf}=4 h_sum=6 h_count=4",
     {"h_.*"}},
    {"--match sees the whole name",
     {{0, "x{m=\"a\"} 1\nx{m=\"b\"} 2\nxy 3\n"}},
     "h:9100: up=1 x{m=a}=1 x{m=b}=2",
     {"x"}},
    {"--match sees the whole text, labels sorted and quoted",
     {{0, "x{n=\"2\",m=\"b\"} 1\nx{m=\"a\"} 2\n"}},
     "h:9100: up=1 x{m=b,n=2}=1",
     {"x\\{m=\"b\",n=\"2\"\\}"}},
    {"several --match, and --drop wins over them",
     {{0, "x{m=\"a\"} 1\nx{m=\"b\"} 2\ny 3\nz 4\n"}},
     "h:9100: up=1 x{m=b}=2 y=3",
     {"x", "y"},
     {".*m=\"a\".*", "z"}},
    {"labels sorted and unquoted; --window-by names windows and leaves its label out",
     {{0, "a{z=\"1\",b=\"x y\",instance=\"n1\"} 1\na{instance=\"n2\"} 2\nb 3\n"
          "c{instance=\"\"} 4\n"}},
     "n1: a{b=x y,z=1}=1 | n2: a=2 | h:9100: up=1 b=3 c=4",
     {},
     {},
     "instance"},
    {"a series twice in one scrape, or two with one probe name: the first is shown",
     {{0, "a 1\na 2\nb{x=\"1\",y=\"2\"} 3\nb{y=\"2\",x=\"1\"} 4\n"
          "c{x=\"1,y=2\"} 5\nc{x=\"1\",y=\"2\"} 6\n"}},
     "h:9100: up=1 a=1 b{x=1,y=2}=3 c{x=1,y=2}=5",
     {},
     {},
     "",
     64,
     {"http://h:9100/metrics: skipped line 2 (a series given twice; the first is shown): \"a\"; 3 "
      "lines skipped since the last report"}},
    {"a series too long to match is skipped",
     {{0, "a{x=\"" + std::string(4090, 'v') + "\"} 1\nb 2\n"}},
     "h:9100: up=1 b=2",
     {".*"},
     {},
     "",
     64,
     {"http://h:9100/metrics: skipped line 1 (a series longer than 4096 bytes): \"a{x=\\\"" +
      std::string(71, 'v') + "...\""}},
    {"values the viewer cannot show are left out",
     {{0, "a NaN\nb +Inf\nc 1e300\nd -1e-300\ne 1\n"}},
     "h:9100: up=1 d=-0 e=1"},
    {"names that the viewer reads as settings are left out",
     {{0, "id 1\npulse_rate 2\nwindow_position 3\nok 4\n"}},
     "h:9100: up=1 ok=4"},
    {"at most --max-series probes per window, the first come; said once",
     {{0, "a 1\nb 2\nc 3\n"}, {1, "d 4\nc 3\nb 2\na 1\n"}},
     "h:9100: up=1 a=1 b=2 / h:9100: up=1 b=2 a=1",
     {},
     {},
     "",
     2,
     {"window \"h:9100\": 1 series left out, past --max-series 2"}},
    {"a window named by a target is escaped on standard error",
     {{0, "a{instance=\"\x1b]0;x\"} 1\nb{instance=\"\x1b]0;x\"} 2\n"}},
     "h:9100: up=1 | \x1b]0;x: a=1",
     {},
     {},
     "instance",
     1,
     {"window \"\\x1b]0;x\": 1 series left out, past --max-series 1"}},
    {"a target that fails keeps its window, and says when it goes and comes back",
     {{0, "a 1\n"}, {1, "", "HTTP status 500"}, {2, "", "timed out"}, {3, "a 2\n"}},
     "h:9100: up=1 a=1 / h:9100: up=0 / h:9100: up=0 / h:9100: up=1 a=2",
     {},
     {},
     "",
     64,
     {"http://h:9100/metrics is down: HTTP status 500", "http://h:9100/metrics is back"}},
    {"a response that is not the text format is a failure",
     {{0, "<html>\n<body>\n"}},
     "h:9100: up=0",
     {},
     {},
     "",
     64,
     {"http://h:9100/metrics: skipped line 1 (bad metric name): \"<html>\"; 2 lines skipped since "
      "the last report",
      "http://h:9100/metrics is down: the response is not in the text exposition format"}},
    {"an empty response is an exporter with nothing to say", {{0, ""}}, "h:9100: up=1"},
};

TEST(ScrapeTargetTest, TableOfScrapes)
{
    for (const Case& c : kCases) {
        std::string error;
        const std::optional<TargetUrl> url = TargetUrl::Parse(kUrl, &error);
        ASSERT_TRUE(url.has_value()) << error;
        ASSERT_EQ(url->shown, kShown);
        SeriesSelector selector(c.matches, c.drops);
        ScrapeTarget target(*url, url->hostPort, selector, c.windowBy, c.maxSeries, c.maxWindows);
        std::string shown;
        std::vector<std::string> notices;
        for (const Scrape& scrape : c.scrapes) {
            const std::vector<StatGroup> updates =
                target.Take(FetchOutcome{scrape.body, scrape.error, {}}, scrape.time, &notices);
            shown += (shown.empty() ? "" : " / ") + Show(updates);
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(notices, c.notices) << c.what;
    }
}

// A target whose names change with every scrape: the series of earlier
// scrapes are forgotten as they pile up, and what the last one gave is
// read right all the same.
TEST(ScrapeTargetTest, NamesThatChangeEveryScrape)
{
    SeriesSelector selector({}, {});
    ScrapeReader reader(selector, "");
    const std::string window = "w";
    auto body = [](int scrape) {
        std::string text;
        for (int i = 0; i < 5000; i++)
            text += "s{i=\"" + std::to_string(i) + "\",r=\"" + std::to_string(scrape) + "\"} 1\n";
        return text;
    };
    for (int scrape : {0, 1, 2, 3, 3}) {
        const ScrapeResult result = reader.Read(body(scrape), window);
        ASSERT_EQ(result.readings.size(), 5000u);
        EXPECT_EQ(result.readings.front().probe, "s{i=0,r=" + std::to_string(scrape) + "}");
        EXPECT_EQ(result.readings.back().probe, "s{i=4999,r=" + std::to_string(scrape) + "}");
        EXPECT_EQ(result.readings.back().window, "w");
    }
}

} // namespace
