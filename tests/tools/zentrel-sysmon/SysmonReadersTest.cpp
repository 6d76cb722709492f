// The /proc readers of zentrel-sysmon, fed with sample text.
#include "CpuStat.h"
#include "DiskStats.h"
#include "LoadAvg.h"
#include "MemInfo.h"
#include "NetDev.h"
#include "StatGroup.h"
#include "SystemSampler.h"
#include "TemporaryDirectory.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tools;
using namespace tools::sysmon;

namespace {

namespace fs = std::filesystem;

// A missing field is recorded with ADD_FAILURE because gtest's fatal assertions need a function
// returning void; the test then goes on with -1.
float Field(const StatGroup& group, const std::string& name)
{
    for (const auto& [key, value] : group.fields) {
        if (key == name)
            return value;
    }
    ADD_FAILURE() << "no field " << name << " in " << group.id;
    return -1;
}

// Keeps the order of the fields, so comparing with a list checks their order as well as their
// presence.
std::vector<std::string> Names(const StatGroup& group)
{
    std::vector<std::string> names;
    for (const auto& field : group.fields)
        names.push_back(field.name);
    return names;
}

// The columns are user, nice, system, idle, iowait, irq, softirq, steal, guest and guest_nice,
// counted since boot, so only the difference between two samples tells how busy a processor was.
const char* kStatBefore = "cpu  100 0 100 800 0 0 0 0 0 0\n"
                          "cpu0 50 0 50 400 0 0 0 0 0 0\n"
                          "cpu1 50 0 50 400 0 0 0 0 0 0\n"
                          "intr 12345 0 0\n"
                          "ctxt 999\n";
// cpu0: 100 more busy (user 60, irq 20, steal 20) and 100 idle (iowait 50
// counts as idle); cpu1: all 200 idle. Guest columns are inside user.
const char* kStatAfter = "cpu  160 0 100 1050 50 20 0 20 30 0\n"
                         "cpu0 110 0 50 450 50 20 0 20 30 0\n"
                         "cpu1 50 0 50 600 0 0 0 0 0 0\n"
                         "intr 23456 0 0\n";

TEST(CpuStatTest, BusyPercentPerProcessorAndInTotal)
{
    const StatGroup busy = CpuStat::Busy(CpuStat::Parse(kStatBefore), CpuStat::Parse(kStatAfter));
    EXPECT_EQ(busy.id, "cpu");
    EXPECT_EQ(Names(busy), (std::vector<std::string>{"total", "cpu0", "cpu1"}));
    EXPECT_FLOAT_EQ(Field(busy, "cpu0"), 50.0f);
    EXPECT_FLOAT_EQ(Field(busy, "cpu1"), 0.0f);
    // Over both processors 100 of 400 ticks were busy: idle grew by 250 and iowait by 50. Adding
    // the guest column to user would count those 30 ticks twice.
    EXPECT_FLOAT_EQ(Field(busy, "total"), 25.0f);
}

TEST(CpuStatTest, OddSamplesGiveNoNonsense)
{
    // Old kernels have only four columns; short or foreign lines are skipped.
    const std::vector<CpuStat::Times> old = CpuStat::Parse("cpu 1 2 3 4\ncpu0 1 2\ncpux\n");
    ASSERT_EQ(old.size(), 1u);
    // Busy is 1 + 2 + 3, and the fourth column, idle, only adds to the total. The cpu0 line with
    // two columns and the cpux line give no entry.
    EXPECT_EQ(old[0].busy, 6u);
    EXPECT_EQ(old[0].total, 10u);

    // A processor that came online has no earlier sample and is left out;
    // one whose counters went back (offline and on again) reads 0, as does
    // one with no time passed.
    const StatGroup busy = CpuStat::Busy(CpuStat::Parse("cpu 10 0 10 80\ncpu0 90 0 0 10\n"),
                                         CpuStat::Parse("cpu 10 0 10 80\ncpu0 5 0 0 5\n"
                                                        "cpu1 1 0 0 1\n"));
    // cpu1 appears only in the later sample, so it has no field at all, while cpu0 keeps its field
    // although its busy count fell from 90 to 5.
    EXPECT_EQ(Names(busy), (std::vector<std::string>{"total", "cpu0"}));
    EXPECT_FLOAT_EQ(Field(busy, "total"), 0.0f);
    EXPECT_FLOAT_EQ(Field(busy, "cpu0"), 0.0f);
}

TEST(MemInfoTest, UsedCachedAndFreeAddUpToTheTotal)
{
    // Values come in kB and go out in MiB: free is 2097152 / 1024 = 2048, and cached is Buffers +
    // Cached + SReclaimable = 2049024 / 1024 = 2001. MemAvailable has no part in the sum.
    const std::optional<StatGroup> memory = MemInfo::Parse("MemTotal:       8388608 kB\n"
                                                           "MemFree:        2097152 kB\n"
                                                           "MemAvailable:   5000000 kB\n"
                                                           "Buffers:         102400 kB\n"
                                                           "Cached:         1945600 kB\n"
                                                           "SwapCached:           0 kB\n"
                                                           "SReclaimable:    1024 kB\n");
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->id, "memory");
    EXPECT_EQ(Names(*memory), (std::vector<std::string>{"used", "cached", "free"}));
    EXPECT_FLOAT_EQ(Field(*memory, "free"), 2048.0f);
    EXPECT_FLOAT_EQ(Field(*memory, "cached"), 2001.0f);
    EXPECT_FLOAT_EQ(Field(*memory, "used"), 8192.0f - 2048.0f - 2001.0f);
}

TEST(MemInfoTest, MissingOrInconsistentValues)
{
    // Without MemTotal there is nothing to subtract from, so the result is empty rather than a
    // group of zeros.
    EXPECT_FALSE(MemInfo::Parse("MemFree: 10 kB\n").has_value());
    EXPECT_FALSE(MemInfo::Parse("").has_value());
    // Caches larger than what is not free (values read at different moments)
    // never make "used" negative.
    const std::optional<StatGroup> memory =
        MemInfo::Parse("MemTotal: 1024 kB\nMemFree: 512 kB\nCached: 4096 kB\n");
    ASSERT_TRUE(memory.has_value());
    EXPECT_FLOAT_EQ(Field(*memory, "used"), 0.0f);
    // Of 1 MiB in total, 0.5 is free, so the 4 MiB of caches are cut to the 0.5 that remains and
    // the three parts still add up to the total.
    EXPECT_FLOAT_EQ(Field(*memory, "cached"), 0.5f);
}

TEST(LoadAvgTest, ThreeAveragesOrNothing)
{
    const std::optional<StatGroup> load = LoadAvg::Parse("0.52 1.25 12.00 3/1234 5678\n");
    ASSERT_TRUE(load.has_value());
    EXPECT_EQ(load->id, "load");
    EXPECT_EQ(Names(*load), (std::vector<std::string>{"1min", "5min", "15min"}));
    EXPECT_FLOAT_EQ(Field(*load, "1min"), 0.52f);
    EXPECT_FLOAT_EQ(Field(*load, "15min"), 12.0f);
    // One unreadable average drops the whole group; the two good ones are not sent alone.
    EXPECT_FALSE(LoadAvg::Parse("0.5 x 1\n").has_value());
    EXPECT_FALSE(LoadAvg::Parse("").has_value());
}

const char* kNetDevHeader =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
    "drop fifo colls carrier compressed\n";

// Received bytes are the first column after the colon and sent bytes the ninth. The name may touch
// its first number, as in "wlan0:4096", and a line with too few columns, like bad0, is skipped.
TEST(NetDevTest, EveryInterfaceButLoopback)
{
    const Traffic::Counters counters = NetDev::Parse(
        std::string(kNetDevHeader) + "    lo: 9999 10 0 0 0 0 0 0 9999 10 0 0 0 0 0 0\n"
                                     "  eth0: 2048 20 0 0 0 0 0 0 1024 10 0 0 0 0 0 0\n"
                                     "wlan0:4096 1 0 0 0 0 0 0 512 1 0 0 0 0 0 0\n"
                                     " bad0: 1 2 3\n");
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(counters.at("eth0").in, 2048u);
    EXPECT_EQ(counters.at("eth0").out, 1024u);
    EXPECT_EQ(counters.at("wlan0").in, 4096u);
    EXPECT_EQ(counters.at("wlan0").out, 512u);
}

TEST(TrafficTest, RatesInKibPerSecondOverDevicesSeenTwice)
{
    const Traffic::Counters before = {{"eth0", {1000, 5000}}, {"eth1", {0, 0}}};
    const Traffic::Counters after = {{"eth0", {1000 + 4096, 5000 + 2048}},
                                     {"eth1", {0, 0}},
                                     {"usb0", {999999, 999999}}}; // new: no rate yet
    const auto [in, out] = Traffic::Rates(before, after, 2.0);
    // eth0 received 4096 bytes in 2 seconds, which is 2 KiB/s, and sent 2048, which is 1 KiB/s.
    // Counting usb0 from zero would show a huge false peak.
    EXPECT_FLOAT_EQ(in, 2.0f);
    EXPECT_FLOAT_EQ(out, 1.0f);

    // A counter that went back (interface reset) adds nothing; no time, no rate.
    const auto [resetIn, resetOut] = Traffic::Rates(after, before, 1.0);
    EXPECT_FLOAT_EQ(resetIn, 0.0f);
    EXPECT_FLOAT_EQ(resetOut, 0.0f);
    // Zero seconds gives a rate of 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(Traffic::Rates(before, after, 0.0).first, 0.0f);
}

// Sectors read and written are the third and seventh numbers after the name, in units of 512 bytes
// whatever the disk's own sector size. Only names in the given set are kept: sda1 and dm-0 carry
// the same traffic as sda here and would count it again. Extra columns at the end, as on the
// nvme0n1 line, do no harm.
TEST(DiskStatsTest, WholeDisksOnlyInBytes)
{
    const char* text = "   8       0 sda 100 0 2048 10 50 0 4096 20 0 30 30\n"
                       "   8       1 sda1 100 0 2048 10 50 0 4096 20 0 30 30\n"
                       "   7       0 loop0 5 0 80 0 0 0 0 0 0 0 0\n"
                       " 259       0 nvme0n1 1 0 2 0 1 0 4 0 0 0 0 0 0 0 0 0 0\n"
                       " 253       0 dm-0 100 0 2048 10 50 0 4096 20 0 30 30\n";
    const Traffic::Counters counters = DiskStats::Parse(text, {"sda", "nvme0n1"});
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(counters.at("sda").in, 2048u * 512);
    EXPECT_EQ(counters.at("sda").out, 4096u * 512);
    EXPECT_EQ(counters.at("nvme0n1").in, 2u * 512);
    EXPECT_EQ(counters.at("nvme0n1").out, 4u * 512);
}

// Gives a test a directory of its own in which to build small copies of the /proc and block device
// trees.
class TemporaryTree : public ::testing::Test {
protected:
    // With an empty path the root would be empty too, and Write would create its files under the
    // working directory; the fatal check keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(fTemporary.Path().empty()); }

    void Write(const std::string& path, const std::string& text)
    {
        fs::create_directories((fRoot / path).parent_path());
        // Replaces any earlier text, which is how a test moves the counters on. The unnamed stream
        // closes at the end of the statement, so the text is in the file before a reader opens it.
        std::ofstream(fRoot / path) << text;
    }

    TemporaryDirectory fTemporary{"sysmon-test"};
    // Must stay below fTemporary: members are initialized in the order of declaration, and this
    // one takes its path.
    const fs::path fRoot = fTemporary.Path();
};

// A "device" entry under the disk's directory marks hardware; loop0 and dm-0 have none and are
// left out. A missing directory gives an empty set, not an error.
TEST_F(TemporaryTree, WholeDisksAreBlockDevicesOnHardware)
{
    Write("block/sda/device/model", "disk");
    Write("block/vda/device/model", "disk");
    Write("block/loop0/size", "0");
    Write("block/dm-0/size", "0");
    EXPECT_EQ(DiskStats::WholeDisks((fRoot / "block").string()),
              (std::set<std::string>{"sda", "vda"}));
    EXPECT_TRUE(DiskStats::WholeDisks((fRoot / "missing").string()).empty());
}

TEST_F(TemporaryTree, SamplerSendsRatesFromTheSecondSampleOn)
{
    Write("proc/stat", kStatBefore);
    Write("proc/meminfo", "MemTotal: 2048 kB\nMemFree: 1024 kB\n");
    Write("proc/loadavg", "1.0 2.0 3.0 1/1 1\n");
    Write("proc/net/dev", std::string(kNetDevHeader) + "eth0: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    Write("proc/diskstats", "8 0 sda 0 0 0 0 0 0 0 0 0 0 0\n");
    Write("block/sda/device/model", "disk");
    SystemSampler sampler((fRoot / "proc").string(), (fRoot / "block").string());

    std::vector<StatGroup> first = sampler.Sample();
    // Memory and load are readings that stand alone; cpu, net and disk are differences and have to
    // wait for a second sample. The fatal check also guards the two indexes below.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].id, "memory");
    EXPECT_EQ(first[1].id, "load");

    // The memory and load files stay as they were: those groups are sent again even when nothing
    // changed.
    Write("proc/stat", kStatAfter);
    Write("proc/net/dev",
          std::string(kNetDevHeader) + "eth0: 1048576 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    Write("proc/diskstats", "8 0 sda 0 0 2048 0 0 0 0 0 0 0 0\n");
    std::vector<StatGroup> second = sampler.Sample();
    std::vector<std::string> ids;
    for (const StatGroup& group : second)
        ids.push_back(group.id);
    // The order is fixed, and the indexes below rely on it: 0 is cpu, 3 is net and 4 is disk.
    EXPECT_EQ(ids, (std::vector<std::string>{"cpu", "memory", "load", "net", "disk"}));
    EXPECT_FLOAT_EQ(Field(second[0], "cpu0"), 50.0f);
    // Only the sign can be checked, since the rate depends on the real time that passed between
    // the two samples.
    EXPECT_GT(Field(second[3], "receive"), 0.0f);
    EXPECT_FLOAT_EQ(Field(second[3], "send"), 0.0f);
    EXPECT_GT(Field(second[4], "read"), 0.0f);
}

// The group's id travels as a string, and each field is a float stored under the field's own name,
// so a receiver needs no list of names in advance.
TEST(StatGroupTest, OneStatMessagePerGroup)
{
    const BMessage message = StatGroup{"net", {{"receive", 1.5f}, {"send", 2.0f}}}.Message();
    EXPECT_EQ(message.what, static_cast<uint32>('stat'));
    const char* id = nullptr;
    ASSERT_EQ(message.FindString("id", &id), B_OK);
    EXPECT_STREQ(id, "net");
    const char* name = nullptr;
    type_code type = 0;
    // Asking by type and index finds the floats without knowing their names, in the order the
    // group listed them.
    ASSERT_EQ(message.GetInfo(B_FLOAT_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "receive");
    ASSERT_EQ(message.GetInfo(B_FLOAT_TYPE, 1, &name, &type), B_OK);
    EXPECT_STREQ(name, "send");
    float value = 0;
    ASSERT_EQ(message.FindFloat("send", &value), B_OK);
    EXPECT_FLOAT_EQ(value, 2.0f);
}

} // namespace
