// Lines in, flushed fields out: the statsd protocol as the aggregator reads
// it, and the lines it refuses.
#include "StatsdAggregator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace tools;
using namespace tools::statsd;

namespace {

// Half a second, so that a counter's rate differs from its total.
constexpr double kInterval = 0.5;

// "window/field" -> value, for one flush.
using Flushed = std::map<std::string, float>;

// Flattens the windows into one sorted map, so the order of the result is lost; a test about order
// has to walk the windows itself.
Flushed Fields(const FlushResult& result)
{
    Flushed fields;
    for (const StatGroup& window : result.windows)
        for (const StatField& field : window.fields)
            fields[window.id + "/" + field.name] = field.value;
    return fields;
}

// One row of the table: packets in, fields out of a single flush. The last two members have
// defaults, so a row that expects no bad line and the default settings stops after its expected
// fields.
struct LineCase {
    const char* what;
    // Each string goes in as one packet and may hold several lines separated by '\n'.
    std::vector<std::string> lines;
    Flushed expected;
    uint64_t badLines = 0;
    AggregatorSettings settings = {};
};

// Failures name the case rather than dump its bytes.
void PrintTo(const LineCase& test, std::ostream* out)
{
    *out << test.what;
}

// With an id set, names are no longer split at the first '.', and a window tag no longer picks the
// window: "d.e:3|g|#window:w" becomes the field "d.e" of the window "all".
AggregatorSettings WithId(const char* id)
{
    AggregatorSettings settings;
    settings.id = id;
    return settings;
}

AggregatorSettings WithTags()
{
    AggregatorSettings settings;
    settings.tagsInNames = true;
    return settings;
}

// The list replaces the default one, so a row using it expects no p90. A percentile is one of the
// samples, not a value between two: of 1 to 10, p50 is 5 and p99.9 is 10.
AggregatorSettings WithPercentiles(std::vector<double> percentiles)
{
    AggregatorSettings settings;
    settings.percentiles = std::move(percentiles);
    return settings;
}

const std::vector<LineCase> kValidLines = {
    {"counter: rate per second", {"a.b:3|c", "a.b:2|c"}, {{"a/b", 10}}},
    {"counter sample rate scales up", {"a.b:1|c|@0.1"}, {{"a/b", 20}}},
    {"the smallest sample rate taken", {"a.b:1|c|@1e-6"}, {{"a/b", 2e6}}},
    {"counter may go down, '+' allowed", {"a.b:-4|c", "a.b:+1|c"}, {{"a/b", -6}}},
    {"several values in one line", {"a.b:1:2:3|c"}, {{"a/b", 12}}},
    {"gauge: the last value", {"a.g:5|g", "a.g:7.5|g"}, {{"a/g", 7.5f}}},
    {"gauge deltas", {"a.g:5|g", "a.g:+3|g", "a.g:-10|g"}, {{"a/g", -2}}},
    {"gauge delta from nothing", {"a.g:+2|g"}, {{"a/g", 2}}},
    {"a value too small for a double is zero", {"a.g:1|g", "a.g:1e-400|g"}, {{"a/g", 0}}},
    {"negative gauge as statsd clients send it", {"a.g:0|g\na.g:-5|g"}, {{"a/g", -5}}},
    {"gauge ignores the sample rate", {"a.g:7|g|@0.5"}, {{"a/g", 7}}},
    {"timer",
     {"a.t:10|ms", "a.t:40|ms", "a.t:30|ms", "a.t:20|ms"},
     {{"a/t.mean", 25}, {"a/t.max", 40}, {"a/t.count", 4}, {"a/t.p90", 40}}},
    {"timer count scaled by the sample rate",
     {"a.t:10|ms|@0.5", "a.t:20|ms|@0.25"},
     {{"a/t.mean", 15}, {"a/t.max", 20}, {"a/t.count", 6}, {"a/t.p90", 20}}},
    {"histogram and distribution are timers",
     {"a.h:1:2:3|h", "a.d:-4|d"},
     {{"a/h.mean", 2},
      {"a/h.max", 3},
      {"a/h.count", 3},
      {"a/h.p90", 3},
      {"a/d.mean", -4},
      {"a/d.max", -4},
      {"a/d.count", 1},
      {"a/d.p90", -4}}},
    {"percentiles as asked, fractions named with '_'",
     {"a.t:1:2:3:4:5:6:7:8:9:10|ms"},
     {{"a/t.mean", 5.5f}, {"a/t.max", 10}, {"a/t.count", 10}, {"a/t.p50", 5}, {"a/t.p99_9", 10}},
     0,
     WithPercentiles({50, 99.9})},
    {"set: distinct members", {"a.s:x|s", "a.s:y|s", "a.s:x|s", "a.s:z:y|s"}, {{"a/s", 3}}},
    {"set members are text", {"a.s:bob@example.org|s", "a.s:1.5|s"}, {{"a/s", 2}}},
    {"the name up to the first '.' is the window",
     {"my.queue.depth:17|g"},
     {{"my/queue.depth", 17}}},
    {"a name without '.' goes to the window statsd",
     {"requests:1|c", "statsd.requests:1|c"},
     {{"statsd/requests", 4}}},
    {"a window tag picks the window and keeps the name",
     {"a.b:1|g|#env:prod,window:w"},
     {{"w/a.b", 1}}},
    {"other tags are ignored", {"a.b:1|c|#x:1", "a.b:1|c|#y:2"}, {{"a/b", 4}}},
    {"--id takes every name whole",
     {"a.b:1|g", "c:2|g", "d.e:3|g|#window:w"},
     {{"all/a.b", 1}, {"all/c", 2}, {"all/d.e", 3}},
     0,
     WithId("all")},
    {"--tags appends the sorted tags, the window tag left out",
     {"a.b:1|c|#y:2,x:1", "a.b:1|c|#x:1,y:2", "a.c:1|g|#z:1,window:w,y,,"},
     {{"a/b{x=1,y=2}", 4}, {"w/a.c{y,z=1}", 1}},
     0,
     WithTags()},
    {"--tags refuses names that grow beyond 1024 bytes",
     {"a.b:1|c|#k:" + std::string(1100, 'v'), "a.c:1|c|#k:v"},
     {{"a/c{k=v}", 2}},
     1,
     WithTags()},
    {"carriage returns and several lines per packet",
     {"a.b:1|g\r\na.c:2|g\r\n"},
     {{"a/b", 1}, {"a/c", 2}}},
    {"names may hold any printable byte", {"a.b c/\xc3\xa9:1|g"}, {{"a/b c/\xc3\xa9", 1}}},
    {"a type differing from a series' first line is refused",
     {"a.b:1|c", "a.b:1|g"},
     {{"a/b", 2}},
     1},
};

class ValidLines : public testing::TestWithParam<LineCase> {};

TEST_P(ValidLines, FlushAsStatsdDoes)
{
    const LineCase& test = GetParam();
    StatsdAggregator aggregator(test.settings);
    // The same aggregator takes all packets of the row, as the deltas, the sums and the type check
    // depend on what came before.
    for (const std::string& line : test.lines)
        aggregator.IngestPacket(line);
    const FlushResult result = aggregator.Flush(kInterval);
    // Whole maps are compared, so a field too many fails as surely as a missing one. The values
    // are compared exactly, without a tolerance.
    EXPECT_EQ(Fields(result), test.expected);
    EXPECT_EQ(result.counts.badLines, test.badLines);
    // A packet counts once however many lines it holds.
    EXPECT_EQ(result.counts.packets, test.lines.size());
}

// Makes one test of each row, so a failing row does not hide those after it.
INSTANTIATE_TEST_SUITE_P(Table, ValidLines, testing::ValuesIn(kValidLines));

// The line is a std::string because two rows hold a NUL byte. Those rows give the length
// explicitly, 8 and 7 bytes, since a plain literal would end at the NUL.
struct BadLine {
    std::string line;
    const char* reason;
};

// A sample rate runs from 1e-6 to 1, so 9.9e-7 and 2 both fail. "value out of range" covers
// numbers too large for a float (1e39) as well as for a double (1e400). A trailing '|' opens an
// empty section, which is an unknown one. Types are case-sensitive, and a single empty value
// spoils its whole line.
const std::vector<BadLine> kBadLines = {
    {"", "empty line"},
    {"a.b", "no value"},
    {"a.b:|c", "no value"},
    {"a.b:1", "no type"},
    {"a.b:1|", "no type"},
    {"a.b:1|x", "unknown type"},
    {"a.b:1|C", "unknown type"},
    {"a.b:1|c|@2", "bad sample rate"},
    {"a.b:1|c|@0", "bad sample rate"},
    {"a.b:1|c|@-0.5", "bad sample rate"},
    {"a.b:1|c|@", "bad sample rate"},
    {"a.b:1|c|@0.5x", "bad sample rate"},
    {"a.b:1|c|@9.9e-7", "bad sample rate"},
    {"a.b:1|c|@1e-300", "bad sample rate"},
    {"a.b:1|c|@5e-324", "bad sample rate"},
    {"a.b:1|c|@nan", "bad sample rate"},
    {"a.b:1|c|@0.5|@0.5", "unknown section"},
    {"a.b:1|c|extra", "unknown section"},
    {"a.b:1|c|", "unknown section"},
    {"a.b:x|c", "bad value"},
    {"a.b:1x|ms", "bad value"},
    {"a.b:1::2|ms", "bad value"},
    {"a.b:++1|g", "bad value"},
    {"a.b:+-1|g", "bad value"},
    {"a.b:nan|g", "bad value"},
    {"a.b:inf|c", "bad value"},
    {"a.b:1e400|g", "value out of range"},
    {"a.b:1e39|c", "value out of range"},
    {"a.b:" + std::string(400, '9') + "|c", "value out of range"},
    {":1|c", "no name"},
    {".b:1|c", "empty window or probe name"},
    {"a.:1|c", "empty window or probe name"},
    {std::string("a.b:1\0|c", 8), "NUL byte"},
    {std::string("a\0b:1|c", 7), "NUL byte"},
    {"a\x1b[31m.b:1|c", "control character in name"},
    {"a.b:1|c|#k:\x07", "control character in tags"},
    {"a." + std::string(64 * 1024, 'n') + ":1|c", "name longer than 255 bytes"},
    {"a.b:1|c|#window:", "empty window tag"},
    {"a.b:1|c|#window:" + std::string(256, 'w'), "window tag longer than 255 bytes"},
    {"a.s::x|s", "empty set member"},
    {"a.s:x:|s", "empty set member"},
    {"a.id:1|g", "reserved probe name"},
    {"a.pulse_rate:1|c", "reserved probe name"},
    {"a.window_position:1|s", "reserved probe name"},
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same one as BadLine. Printing the reason keeps control characters and the 64 KiB name out of the
// test output.
void PrintTo(const BadLine& test, std::ostream* out)
{
    *out << test.reason;
}

class BadLines : public testing::TestWithParam<BadLine> {};

TEST_P(BadLines, AreCountedToldAndSkipped)
{
    // Declared before the aggregator, whose callback holds a reference to it, so it is destroyed
    // after it.
    std::vector<std::string> told;
    StatsdAggregator aggregator({}, [&](std::string_view reason, std::string_view line) {
        // Both arguments are views, so they are copied into a string that can be kept after the
        // callback returns.
        told.push_back(std::string(reason) + "|" + std::string(line));
    });
    // IngestLine takes the text as exactly one line, so the empty row is counted too. In a packet,
    // a trailing newline adds no such empty line.
    aggregator.IngestLine(GetParam().line);
    // A good line after the bad one shows that the aggregator carries on, and that the bad one
    // left no field behind.
    aggregator.IngestLine("ok.fine:1|g");
    const FlushResult result = aggregator.Flush(kInterval);
    EXPECT_EQ(Fields(result), (Flushed{{"ok/fine", 1}}));
    EXPECT_EQ(result.counts.lines, 2u);
    EXPECT_EQ(result.counts.badLines, 1u);
    // The callback gets the line as it came, NUL and control bytes included; making it printable
    // is left to the receiver.
    EXPECT_EQ(told,
              std::vector<std::string>{GetParam().reason + std::string("|") + GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(Table, BadLines, testing::ValuesIn(kBadLines));

TEST(Aggregator, EverySeriesSeenGoesOutEveryInterval)
{
    StatsdAggregator aggregator({});
    // The flushes below use an interval of 1 s, so a counter's rate equals its total.
    aggregator.IngestPacket("a.c:2|c\na.g:3|g\na.t:4|ms\nb.s:m|s");
    EXPECT_EQ(Fields(aggregator.Flush(1)), (Flushed{{"a/c", 2},
                                                    {"a/g", 3},
                                                    {"a/t.mean", 4},
                                                    {"a/t.max", 4},
                                                    {"a/t.count", 1},
                                                    {"a/t.p90", 4},
                                                    {"b/s", 1}}));
    // Nothing new: counters and sets show 0, the gauge repeats, the timer rests.
    EXPECT_EQ(Fields(aggregator.Flush(1)), (Flushed{{"a/c", 0}, {"a/g", 3}, {"b/s", 0}}));
    aggregator.IngestLine("a.t:8|ms");
    // The timer starts afresh after a flush: the mean is 8, not the 6 that the earlier sample of 4
    // would give.
    EXPECT_EQ(Fields(aggregator.Flush(1))["a/t.mean"], 8);
}

TEST(Aggregator, WindowsAndFieldsKeepTheOrderOfFirstAppearance)
{
    StatsdAggregator aggregator({});
    // z.a arrives after a.x, yet it goes out next to z.b: windows are ordered by their first line,
    // and fields by theirs within the window.
    aggregator.IngestPacket("z.b:1|g\na.x:1|g\nz.a:1|g\nq:1|g");
    const FlushResult result = aggregator.Flush(1);
    std::vector<std::string> order;
    for (const StatGroup& window : result.windows)
        for (const StatField& field : window.fields)
            order.push_back(window.id + "/" + field.name);
    EXPECT_EQ(order, (std::vector<std::string>{"z/b", "z/a", "a/x", "statsd/q"}));
}

TEST(Aggregator, SeriesBeyondTheLimitAreCountedNotStored)
{
    AggregatorSettings settings;
    // a.one and a.two take both places. They keep counting after that, so the second a.one makes
    // 2, while a.three is turned away each time it comes.
    settings.maxSeries = 2;
    std::vector<std::string> dropped;
    StatsdAggregator aggregator(
        settings, {}, [&](std::string_view, std::string_view name) { dropped.emplace_back(name); });
    aggregator.IngestPacket("a.one:1|c\na.two:1|c\na.three:1|c\na.three:1|c\na.one:1|c");
    EXPECT_EQ(aggregator.SeriesCount(), 2u);
    const FlushResult result = aggregator.Flush(1);
    EXPECT_EQ(Fields(result), (Flushed{{"a/one", 2}, {"a/two", 1}}));
    // Counted per line, not per name: a.three came twice. Such lines are well formed, so they do
    // not count as bad.
    EXPECT_EQ(result.counts.droppedSeries, 2u);
    EXPECT_EQ(result.counts.badLines, 0u);
    EXPECT_EQ(dropped, (std::vector<std::string>{"a.three", "a.three"}));
    // The count covers one interval and starts again from 0 after the flush.
    EXPECT_EQ(aggregator.Flush(1).counts.droppedSeries, 0u);
}

TEST(Aggregator, SpellingsBeyondThoseRememberedStillFindTheirSeries)
{
    AggregatorSettings settings;
    // With room for one series only, a spelling taken for a new series would show up at once as a
    // dropped one.
    settings.maxSeries = 1;
    StatsdAggregator aggregator(settings);
    const size_t spellings = StatsdAggregator::kSpellingsPerSeries * 3;
    // The tags differ from line to line but are left out of names by default, so all these lines
    // belong to a/b.
    for (size_t i = 0; i < spellings; i++)
        aggregator.IngestLine("a.b:1|c|#ignored:" + std::to_string(i));
    // The tag alone is kMaxSpelling bytes long, so the line as a whole exceeds that length. It
    // still has to add its 1 to the same series, hence spellings + 1 below.
    aggregator.IngestLine("a.b:1|c|#" + std::string(StatsdAggregator::kMaxSpelling, 't'));
    const FlushResult result = aggregator.Flush(1);
    EXPECT_EQ(Fields(result), (Flushed{{"a/b", float(spellings + 1)}}));
    EXPECT_EQ(result.counts.droppedSeries, 0u);
}

TEST(Aggregator, CountsPacketsAndLinesPerInterval)
{
    StatsdAggregator aggregator({});
    aggregator.IngestPacket("a.b:1|c\nbad\na.b:1|c\n");
    aggregator.IngestPacket("a.b:1|c");
    aggregator.CountBadLine("line too long", "xxx");
    const IntervalCounts counts = aggregator.Flush(1).counts;
    EXPECT_EQ(counts.packets, 2u);
    // Three lines from the first packet, whose last newline starts no fourth, one from the second,
    // and one from CountBadLine: 5. That call adds a bad line but no packet.
    EXPECT_EQ(counts.lines, 5u);
    EXPECT_EQ(counts.badLines, 2u);
    EXPECT_EQ(aggregator.Flush(1).counts.lines, 0u);
}

TEST(Aggregator, AggregatesBeyondTheFloatRangeAreDroppedAndCounted)
{
    // Each value fits a float on its own, so no line is bad; only the result passes the float
    // maximum of about 3.4e38. The totals are 6e38, then 3e38 - 9e38 = -6e38, then 1e33 / 1e-6 =
    // 1e39, and a gauge raised to 6e38.
    const std::vector<std::vector<std::string>> overflowing = {
        {"a.x:3e38|c", "a.x:3e38|c"},
        {"a.x:3e38|c", "a.x:-3e38|c", "a.x:-3e38|c", "a.x:-3e38|c"},
        {"a.x:1e33|c|@1e-6"},
        {"a.x:3e38|g", "a.x:+3e38|g"},
    };
    for (const std::vector<std::string>& lines : overflowing) {
        StatsdAggregator aggregator({});
        for (const std::string& line : lines)
            aggregator.IngestLine(line);
        aggregator.IngestLine("a.fine:1|g");
        const FlushResult result = aggregator.Flush(1);
        EXPECT_EQ(Fields(result), (Flushed{{"a/fine", 1}})) << lines[0];
        EXPECT_EQ(result.counts.droppedValues, 1u) << lines[0];
        // The flush names the dropped field as "window/field", and the other field still goes out.
        EXPECT_EQ(result.droppedValue, "a/x") << lines[0];
        EXPECT_EQ(result.counts.badLines, 0u) << lines[0];
    }
}

TEST(Aggregator, ASeriesSilentForTheExpiryIsForgottenAndFreesItsPlace)
{
    AggregatorSettings settings;
    // The first three names fill the places, so real.metric is turned away at first. Silence is
    // measured by the intervals passed to Flush, not by a clock, so the test needs no waiting.
    settings.maxSeries = 3;
    settings.expireSeconds = 1;
    StatsdAggregator aggregator(settings);
    aggregator.IngestPacket("junk.a:1|c\njunk.b:1|g\nlive.x:1|g");
    aggregator.IngestLine("real.metric:5|g");
    EXPECT_EQ(aggregator.Flush(0.5).counts.droppedSeries, 1u);
    // The line keeps live.x from expiring; the two junk series get nothing in this interval or the
    // next, 0.5 + 0.5 = 1 s.
    aggregator.IngestLine("live.x:2|g");
    aggregator.Flush(0.5);
    aggregator.IngestLine("live.x:3|g");
    // The junk has been silent for 1 s now: this flush still shows it.
    EXPECT_EQ(Fields(aggregator.Flush(0.5)),
              (Flushed{{"junk/a", 0}, {"junk/b", 1}, {"live/x", 3}}));
    // The junk is dropped after its last values have gone out, so only live.x remains and two
    // places are free.
    EXPECT_EQ(aggregator.SeriesCount(), 1u);
    // real.metric and more.y take the two free places, so more.z is the one dropped. more.y shows
    // 2 because its 1 is divided by half a second.
    aggregator.IngestPacket("real.metric:5|g\nlive.x:4|g\nmore.y:1|c\nmore.z:1|c");
    const FlushResult result = aggregator.Flush(0.5);
    EXPECT_EQ(Fields(result), (Flushed{{"live/x", 4}, {"real/metric", 5}, {"more/y", 2}}));
    EXPECT_EQ(result.counts.droppedSeries, 1u);
    // A forgotten name is a new series, of any type, and the places are taken.
    aggregator.IngestLine("junk.b:7|c");
    // junk.b was a gauge before. It is dropped for want of a place and not refused for its type,
    // so nothing of the old series is remembered.
    EXPECT_EQ(aggregator.Flush(0.5).counts.droppedSeries, 1u);
}

} // namespace
