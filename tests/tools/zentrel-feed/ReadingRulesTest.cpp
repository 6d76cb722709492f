// The reading rules for what real tools print, one short fixture each, and
// the stored outputs of real tools (this machine's, and one made in the
// shape of a bigger machine's) against what their tables say.
#include "LineParser.h"
#include "ParsedLines.h"
#include "ReadFile.h"
#include "TimeText.h"
#include "ToolOutput.h"

#include <gtest/gtest.h>

using namespace tools::feed;

namespace {

// Each case goes through detection with a fresh parser and a final Finish. Names in the results
// are built from a row's label, key or section, a dot and the column's name, as in vda.r/s.
// Columns with times give no samples.
TEST(ReadingRules, OneFixtureEach)
{
    // Swap's three numbers end under total, used and free, so shared gets nothing. Position can't
    // help in "1,2" below "a,b,c", nor can four values fit three names, so both rows are reported
    // whole. CPU is a key in the first table that has it, giving all.%usr, but a plain value next
    // to a PID, giving 1234.bash.CPU. A lone "{" starts JSON over many lines, while a line such as
    // {"a":1 is reported at once, so the 2 after it is read as a column.
    ExpectAll({
        {"labels name their rows; a shorter aligned row fills the names it stands under",
         {"               total        used        free      shared",
          "Mem:        24678064     2975948    20578840       13432",
          "Swap:              4           2           2"},
         "Mem.total=2.46781e+07 Mem.used=2.97595e+06 Mem.free=2.05788e+07 Mem.shared=13432 "
         "Swap.total=4 Swap.used=2 Swap.free=2"},
        {"left-aligned names fill too", {"a     b     c", "1     2", "      3"}, "a=1 b=2 b=3"},
        {"a label and one number is a pair",
         {"MemTotal:  16318828 kB", "Dirty: 12"},
         "MemTotal=1.63188e+07 Dirty=12"},
        {"a labelled header opens a section; a blank line ends it",
         {"avg-cpu:  %user   %nice", "           5.87    0.00", "", "1 2"},
         "avg-cpu.%user=5.87 avg-cpu.%nice=0 1=1 2=2"},
        {"each section keeps its own header",
         {"avg-cpu:  %user", "  5.87", "", "Device  r/s  w/s", "vda     1.5  2.5", "",
          "avg-cpu:  %user", "  6.5"},
         "avg-cpu.%user=5.87 vda.r/s=1.5 vda.w/s=2.5 avg-cpu.%user=6.5"},
        {"a known key header; its values may be numbers",
         {"23:06:56     CPU    %usr", "23:06:56     all    5.87", "23:06:57       0    5.72"},
         "all.%usr=5.87 0.%usr=5.72"},
        {"a column of text on the first row is a key",
         {"host,temp", "kitchen,21.5", "cellar,12"},
         "kitchen.temp=21.5 cellar.temp=12"},
        {"keys join; CPU beside a PID is where the task ran",
         {"23:06:57      UID       PID    %usr   CPU  Command",
          "23:06:57     1000      1234    0.50     3  bash"},
         "1234.bash.UID=1000 1234.bash.%usr=0.5 1234.bash.CPU=3"},
        {"an old Device: header names a key, not a section",
         {"Device:  r/s", "sda      1.5"},
         "sda.r/s=1.5"},
        {"times of the 12-hour clock",
         {"11:06:56 PM  IFACE  rxkB/s", "11:06:57 PM     lo    1.5"},
         "lo.rxkB/s=1.5"},
        {"a date and a time under one name",
         {" r  b           UTC", " 1  0 2026-12-24 23:45:28"},
         "r=1 b=0"},
        {"a percent sign after a number; two key columns",
         {"Filesystem     1K-blocks     Used Available Use% Mounted on",
          "/dev/vda1      102687672 35514852  62914420  37% /"},
         "/dev/vda1./.1K-blocks=1.02688e+08 /dev/vda1./.Used=3.55149e+07 "
         "/dev/vda1./.Available=6.29144e+07 /dev/vda1./.Use%=37"},
        {"ISO times in a headerless CSV", {"2024-01-01T00:00:00,21.5,40"}, "1=21.5 2=40"},
        {"epoch seconds under a time's name, a saved CSV's time column",
         {"ts cpu", "1735080000 3", "", "cpu.time,cpu", "0.5,7"},
         "cpu=3 cpu=7"},
        {"CSV names keep their blanks; an empty cell is no sample",
         {"humidity %,pressure hPa", "40,", ",1013.2"},
         "humidity %=40 pressure hPa=1013.2"},
        {"RFC 4180 quotes; a guarded name loses its '",
         {"\"a, \"\"b\"\"\",'=sum,'x'", "1,2,3"},
         "a, \"b\"=1 =sum=2 x=3"},
        {"tab-separated names keep their blanks",
         {"user time\tsys time", "1\t2"},
         "user time=1 sys time=2"},
        {"pairs among words; a glued unit is dropped",
         {"64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.051 ms", "took=3ms level=info n=0x10"},
         "icmp_seq=1 ttl=64 time=0.051 took=3"},
        {"banners and summaries are skipped without a report",
         {"Linux 6.1.0 (host) \t12/24/26 \t_x86_64_\t(15 CPU)", "",
          "3 packets transmitted, 3 received, 0% packet loss, time 2003ms",
          "--- 127.0.0.1 ping statistics ---", "Average:     all    5.87"},
         ""},
        {"a row its header cannot explain is reported, not read by position",
         {"a,b,c", "1,2", "a b c", "1 2 3 4"},
         "!row !row"},
        {"JSON over many lines",
         {"{", "  \"lat\": 51.5,", "  \"pos\": [", "    1,", "    2", "  ],",
          "  \"up\": {\"s\": 3}", "}", "{\"one\": 4}"},
         "lat=51.5 pos=1 pos=2 up.s=3 one=4"},
        {"JSON left unfinished is reported at the end", {"{", "  \"a\": 1,"}, "!row"},
        {"a broken JSON line starts no gathering", {"{\"a\":1", "2"}, "!{\"a\":1 1=2"},
    });
}

// Text and column names are judged apart: a cell can look like a time, and a name can say that
// plain numbers below it are times.
TEST(ReadingRules, TimesAndDates)
{
    for (const char* time :
         {"22:08:56", "9:05", "22:08:56.125", "2024-01-31", "12/24/26", "12/24/2026", "31.12.2024",
          "2024-01-31T22:08:56", "2024-01-31T22:08:56Z", "2024-01-31 22:08:56+01:00",
          "2024-01-31T22:08:56.5-0500"})
        EXPECT_TRUE(IsTimeText(time)) << time;
    for (const char* other : {"", "12", "1.5", "12:3", "a:b", "2024-1-31", "1.2.3", "22:08:56x",
                              "2024-01-31T", "2024-01-31T22:08:56+1", "127.0.0.1"})
        EXPECT_FALSE(IsTimeText(other)) << other;
    // Case doesn't matter, and the part after a dot is enough, as in cpu.time.
    for (const char* name : {"time", "Timestamp", "TS", "epoch", "cpu.time"})
        EXPECT_TRUE(IsTimeName(name)) << name;
    // "uptime" only ends in "time"; taken for a time, its column would give no samples.
    EXPECT_FALSE(IsTimeName("uptime"));
}

// What a time column says, in seconds since the epoch: dates and times as
// written, a time of day on the day nearest to now.
TEST(ReadingRules, TheTimesOfTimeCells)
{
    // Times written without a zone are local, so the zone is fixed for the expected seconds to
    // hold on every machine. tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    constexpr double kNow = 1706738936; // 2024-01-31T22:08:56Z
    // A date alone means its midnight, which is 22 h 8 min 56 s before kNow. For a time of day the
    // nearest day wins: 00:08:56 was 22 hours ago today but comes in 2 hours tomorrow, so it is
    // kNow + 7200.
    const std::vector<std::pair<std::string, double>> cases = {
        {"2024-01-31T22:08:56Z", kNow},
        {"2024-01-31T23:08:56+01:00", kNow},
        {"2024-01-31 22:08:56.25", kNow + 0.25},
        {"2024-01-31", kNow - (22 * 3600 + 8 * 60 + 56)},
        {"01/31/24", kNow - (22 * 3600 + 8 * 60 + 56)},
        {"31.01.2024", kNow - (22 * 3600 + 8 * 60 + 56)},
        {"22:08:56", kNow},
        {"10:08:56 PM", kNow},
        {"12:08:56 AM", kNow + 2 * 3600},           // nearer tomorrow than today
        {"00:10:00", kNow + 2 * 3600 + 1 * 60 + 4}, // after midnight, tomorrow
    };
    for (const auto& [text, expected] : cases) {
        TimeParts parts;
        double seconds = 0;
        ASSERT_TRUE(ParseTimeText(text, &parts)) << text;
        // kNow is passed in, so the results don't depend on the clock of the machine.
        ASSERT_TRUE(parts.Seconds(kNow, &seconds)) << text;
        EXPECT_DOUBLE_EQ(seconds, expected) << text;
    }
    TimeParts date, time;
    ASSERT_TRUE(ParseTimeText("2024-01-30", &date) && ParseTimeText("12:00", &time));
    // Joins a date and a time that were read from separate cells. The date then decides the day:
    // alone, 12:00 would fall on January 31, the day nearest to kNow, but here it must stay on
    // January 30.
    date.Merge(time);
    double seconds = 0;
    ASSERT_TRUE(date.Seconds(kNow, &seconds));
    // Noon is 10 h 8 min 56 s before the time of day in kNow, and the date is one day earlier.
    EXPECT_DOUBLE_EQ(seconds, kNow - 86400 - (10 * 3600 + 8 * 60 + 56));
    // The size of the number decides its unit: the 13 digits of 1706738936250 are read as
    // milliseconds and give kNow + 0.25, while the 10 digits above are seconds.
    for (const auto& [text, expected] : std::vector<std::pair<const char*, double>>{
             {"1706738936", kNow}, {"1706738936250", kNow + 0.25}, {"+1.5", 1.5}}) {
        ASSERT_TRUE(EpochSeconds(text, &seconds)) << text;
        EXPECT_DOUBLE_EQ(seconds, expected) << text;
    }
    EXPECT_FALSE(EpochSeconds("12ab", &seconds));
}

// The time of a row comes before its samples, once.
TEST(ReadingRules, TimesGoWithTheirRows)
{
    // Puts times and samples into one text, so that their order can be compared as well as their
    // values.
    class Timing : public LineSink {
    public:
        // The probe is left out and the value cut to a whole number; the test uses whole numbers
        // only.
        void Sample(int32, float value) override { text += " " + std::to_string(int(value)); }
        void Time(double seconds) override { text += " @" + std::to_string(int64(seconds)); }
        void BadToken(std::string_view) override { text += " !"; }
        void BadRow(const std::string&) override { text += " !row"; }
        std::string text;
    };
    // The row with separate date and time columns names no zone, so it needs this setting to give
    // the same second everywhere.
    setenv("TZ", "UTC", 1);
    tzset();
    ProbeTable probes;
    LineParser parser(&probes, LineFormat::Detect, {});
    Timing sink;
    // Three ways to give a time: epoch seconds under "ts", a date and a time in two columns, and
    // an ISO time in a row without a header. The empty lines end a section, so that its names
    // don't reach the next rows.
    for (const char* line : {"ts,cpu,mem", "1706738936,1,2", "", "date,time,load",
                             "2024-01-31,22:08:56,3", "", "2024-01-31T22:08:57Z 4", "5 6"})
        parser.Parse(line, &sink);
    // The date and the time in two columns give one entry, not two. "5 6" has no time of its own
    // and must not take over that of the row before.
    EXPECT_EQ(sink.text, " @1706738936 1 2 @1706738936 3 @1706738937 4 5 6");
}

// Every sample of a stored output, by probe name; bad tokens and rows
// counted under "!".
tool_output::Samples ParsedFile(const std::string& name)
{
    class Collecting : public LineSink {
    public:
        explicit Collecting(const ProbeTable& probes) : fProbes(probes) {}
        void Sample(int32 probe, float value) override
        {
            // Values are kept in the order they arrive, so the comparison with the tables checks
            // their order too.
            samples[fProbes.FieldName(probe)].push_back(value);
        }
        // Only the entry matters, not the 0: one bad token is enough to add the key "!" and make
        // the result differ from a table without it.
        void BadToken(std::string_view) override { samples["!"].push_back(0); }
        void BadRow(const std::string&) override { samples["!"].push_back(0); }
        tool_output::Samples samples;

    private:
        const ProbeTable& fProbes;
    };
    // The reading rules alone: as many probes as a viewer of --max-probes
    // 1000000 takes (a machine of 64 CPUs has 640 columns).
    ProbeTable probes(1000000);
    LineParser parser(&probes, LineFormat::Detect, {});
    Collecting sink(probes);
    // The views cut below point into this string, so it has to outlive the loop.
    const std::string whole = ReadFile(name);
    for (std::string_view rest = whole; !rest.empty();) {
        const size_t end = rest.find('\n');
        // If no newline is left, end is npos and substr takes all that remains, so a last line
        // without a newline is parsed too.
        parser.Parse(rest.substr(0, end), &sink);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    // Lets the parser report what is still open at the end of the file, such as unfinished JSON.
    parser.Finish(&sink);
    return sink.samples;
}

std::string Fixture(const std::string& name)
{
    return std::string(FEED_FIXTURES) + "/" + name;
}

// Each file is read twice: by a simple table reader that is told which columns are keys, and by
// the parser, which has to find that out itself. Both must give the same names with the same
// values in the same order.
TEST(ReadingRules, StoredToolOutputs)
{
    using namespace tool_output;
    const auto text = [](const std::string& name) { return ReadFile(Fixture(name)); };
    Samples vmstat = PlainTable(text("vmstat.txt"), "swpd");
    // vmstat's idle column is called "id", which is a reserved field name. The parser gives it as
    // id_, so the expected table is renamed to match before the comparison.
    vmstat["id_"] = vmstat["id"];
    vmstat.erase("id");
    // iostat prints two kinds of table in turn, so its expected samples are merged from the
    // labelled avg-cpu rows and the table keyed by Device. For pidstat two columns make the key
    // together.
    const std::vector<std::pair<std::string, Samples>> outputs = {
        {"free.txt", LabelledRows(text("free.txt"))},
        {"free-big.txt", LabelledRows(text("free-big.txt"))},
        {"iostat-x.txt", Merged(LabelledRows(text("iostat-x.txt"), "avg-cpu:"),
                                KeyedTable(text("iostat-x.txt"), {"Device"}))},
        {"iostat-x-big.txt", Merged(LabelledRows(text("iostat-x-big.txt"), "avg-cpu:"),
                                    KeyedTable(text("iostat-x-big.txt"), {"Device"}))},
        {"mpstat-P-ALL.txt", KeyedTable(text("mpstat-P-ALL.txt"), {"CPU"})},
        {"mpstat-P-ALL-big.txt", KeyedTable(text("mpstat-P-ALL-big.txt"), {"CPU"})},
        {"sar-n-DEV.txt", KeyedTable(text("sar-n-DEV.txt"), {"IFACE"})},
        {"pidstat.txt", KeyedTable(text("pidstat.txt"), {"PID", "Command"})},
        {"vmstat.txt", vmstat},
        {"ping.txt", Pairs(text("ping.txt"), "icmp_seq=")},
    };
    for (const auto& [name, expected] : outputs) {
        // Guards against an empty success: if a table reader found nothing and the parser gave
        // nothing either, the two would still be equal.
        EXPECT_GT(expected.size(), 2u) << name;
        EXPECT_EQ(ParsedFile(Fixture(name)), expected) << name;
    }
}

} // namespace
