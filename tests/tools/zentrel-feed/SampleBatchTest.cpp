// A batch's message: its fields and values in order, and a size that never
// passes its limit.
#include "SampleBatch.h"
#include "ProbeTable.h"
#include "WireSizes.h"

#include "kit/private/message/FlatFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tools;
using namespace tools::feed;

namespace {

// The feeder's sizes of the wire format are the kit's.
static_assert(wire::kHeaderSize == kit::flat::kHeaderSize &&
              wire::kFieldHeaderSize == kit::flat::kFieldHeaderSize &&
              wire::kMaxMessageSize == kit::flat::kMaxMessageSize &&
              wire::kMaxNameLength == kit::flat::kMaxNameLength);

// Reads upwards from index 0 until the first failure, so a field that the message doesn't have
// gives an empty list.
std::vector<float> Floats(const BMessage& message, const char* name)
{
    std::vector<float> values;
    float value;
    for (int32 i = 0; message.FindFloat(name, i, &value) == B_OK; i++)
        values.push_back(value);
    return values;
}

// Samples of two probes arrive mixed and come out as one field for each probe, with the values in
// the order they were added.
TEST(SampleBatch, OneFieldPerProbeInProbeOrder)
{
    ProbeTable probes;
    // "b" is asked for first and gets the lower number, against the alphabet and against the order
    // of the samples below, so that only sorting by probe can put it first.
    const int32 b = probes.Find("b"), a = probes.Find("a");
    SampleBatch batch("feed", 1 << 20);
    for (auto [probe, value] : {std::pair{a, 1.0f}, {b, 2.0f}, {a, 3.0f}, {b, 4.0f}, {a, 5.0f}})
        ASSERT_TRUE(batch.Add(probes, probe, value));
    EXPECT_EQ(batch.Count(), 5u);
    std::vector<BMessage> messages = batch.Take();
    ASSERT_EQ(messages.size(), 1u);
    const BMessage& message = messages[0];
    EXPECT_EQ(message.what, uint32('stat'));
    EXPECT_STREQ(message.FindString("id"), "feed");
    const char* name = nullptr;
    type_code type;
    // Index 0 is the first float field of the message. It must be b, although a sample of a was
    // added first.
    ASSERT_EQ(message.GetInfo(B_FLOAT_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "b");
    EXPECT_EQ(Floats(message, "b"), (std::vector<float>{2, 4}));
    EXPECT_EQ(Floats(message, "a"), (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(batch.Count(), 0u);
    EXPECT_TRUE(batch.Take().empty()) << "taken samples are gone";
    // An empty batch counts as 0 bytes, without the cost of a message's header or id.
    EXPECT_EQ(batch.Bytes(), 0u);
}

// Each row's time once in each window it adds to, counted in the size.
TEST(SampleBatch, RowTimes)
{
    ProbeTable probes;
    const int32 a = probes.Find("a"), b = probes.Find("b"), sda = probes.Find("sda", "r/s");
    SampleBatch batch("t", 1 << 20);
    // The time holds for the samples added from here until the next RowTime or EndRow. a and b
    // share a window, so 100.5 is stored there once; sda has a window of its own and gets it once
    // more.
    batch.RowTime(100.5);
    ASSERT_TRUE(batch.Add(probes, a, 1) && batch.Add(probes, b, 2) && batch.Add(probes, sda, 3));
    batch.RowTime(101.5);
    // No sample for sda in this row, so its window must not get 101.5.
    ASSERT_TRUE(batch.Add(probes, a, 4) && batch.Add(probes, b, 5));
    batch.EndRow();
    ASSERT_TRUE(batch.Add(probes, a, 6)) << "a row without a time adds none";
    // Has to be read before Take, which empties the batch.
    const size_t counted = batch.Bytes();
    std::vector<BMessage> messages = batch.Take();
    ASSERT_EQ(messages.size(), 2u);
    std::vector<double> times[2];
    size_t flattened = 0;
    for (size_t m = 0; m < 2; m++) {
        double time;
        for (int32 i = 0; messages[m].FindDouble("sample_time", i, &time) == B_OK; i++)
            times[m].push_back(time);
        // The counted size already has room for the window settings in each message, so they are
        // added before the sizes are compared.
        SampleBatch::WindowSettings{100000.0f, BPoint(40, 60)}.AddTo(&messages[m]);
        flattened += size_t(messages[m].FlattenedSize());
    }
    EXPECT_EQ(times[0], (std::vector<double>{100.5, 101.5}));
    EXPECT_EQ(times[1], (std::vector<double>{100.5}));
    EXPECT_EQ(flattened, counted);
    // The batch keeps row times in a field of this name, so a probe called the same gets another
    // field and its floats don't meet the times.
    EXPECT_EQ(probes.FieldName(probes.Find("sample_time")), "sample_time_");
}

// One message per window with samples, each with its own id and fields.
TEST(SampleBatch, AWindowPerKey)
{
    ProbeTable probes;
    // The windows are first asked for in the order own, vda, sda. The messages below follow that
    // order, although a sample of sda is added first.
    const int32 own = probes.Find("x"), vda = probes.Find("vda", "r/s"),
                sda = probes.Find("sda", "r/s"), vdaId = probes.Find("vda", "id");
    EXPECT_EQ(probes.Find("vda", "r/s"), vda);
    // Reserved names are changed in a keyed window just as in the feed's own.
    EXPECT_EQ(probes.FieldName(vdaId), "id_");
    // The key has to be fit for a message as well: a NUL in it is refused as in a name.
    EXPECT_EQ(probes.Find(std::string("a\0b", 3), "r/s"), ProbeTable::kNoProbe);
    SampleBatch batch("io", 1 << 20);
    for (auto [probe, value] : {std::pair{sda, 1.0f}, {vda, 2.0f}, {vdaId, 3.0f}, {sda, 4.0f}})
        ASSERT_TRUE(batch.Add(probes, probe, value));
    const size_t counted = batch.Bytes();
    std::vector<BMessage> messages = batch.Take();
    size_t flattened = 0;
    for (BMessage& message : messages) {
        SampleBatch::WindowSettings{100000.0f, BPoint(40, 60)}.AddTo(&message);
        flattened += size_t(message.FlattenedSize());
    }
    EXPECT_EQ(flattened, counted);
    ASSERT_EQ(messages.size(), 2u) << "none for the feed's own window without samples";
    // The id is the batch's id, a blank and the window's key.
    EXPECT_STREQ(messages[0].FindString("id"), "io vda");
    EXPECT_EQ(Floats(messages[0], "r/s"), (std::vector<float>{2}));
    EXPECT_EQ(Floats(messages[0], "id_"), (std::vector<float>{3}));
    EXPECT_STREQ(messages[1].FindString("id"), "io sda");
    EXPECT_EQ(Floats(messages[1], "r/s"), (std::vector<float>{1, 4}));
    ASSERT_TRUE(batch.Add(probes, own, 5));
    // The feed's own window has no key, so its id is the bare "io".
    EXPECT_STREQ(batch.Take()[0].FindString("id"), "io");
}

// The size it counts is the flattened size, window settings included, and
// a sample that would pass the limit is refused.
TEST(SampleBatch, StaysWithinItsLimit)
{
    ProbeTable probes;
    const int32 probe = probes.Find("value");
    for (size_t limit : {size_t(200), size_t(1000), size_t(4096)}) {
        SampleBatch batch("a-window", limit);
        std::vector<float> sent;
        // Each value is the number of samples sent before it, so sent becomes 0, 1, 2 and so on,
        // and a lost or swapped sample would show. The loop ends at the first refusal.
        while (batch.Add(probes, probe, float(sent.size())))
            sent.push_back(float(sent.size()));
        // Even the limit of 200 must leave room for a sample after the header, the id and the
        // settings.
        ASSERT_FALSE(sent.empty());
        EXPECT_LE(batch.Bytes(), limit);
        // The refusal must not come early either: less than the 4 bytes of one more float may be
        // left.
        EXPECT_GT(batch.Bytes() + sizeof(float), limit);
        const size_t counted = batch.Bytes();
        std::vector<BMessage> messages = batch.Take();
        ASSERT_EQ(messages.size(), 1u);
        BMessage& message = messages[0];
        SampleBatch::WindowSettings{100000.0f, BPoint(40, 60)}.AddTo(&message);
        // Checks the batch's own sum against the real flattened size; if the sum were too low, a
        // message could pass the limit unnoticed.
        EXPECT_EQ(size_t(message.FlattenedSize()), counted) << limit;
        EXPECT_EQ(Floats(message, "value"), sent);
        EXPECT_TRUE(batch.Add(probes, probe, 1)) << "room again after Take";
    }
}

// Settings that were not given add no field at all, so a message can go out without touching the
// window. Given ones are stored under the two names looked up below.
TEST(SampleBatch, WindowSettings)
{
    BMessage message('stat');
    SampleBatch::WindowSettings{}.AddTo(&message);
    EXPECT_TRUE(message.IsEmpty());
    SampleBatch::WindowSettings{100000.0f, BPoint(40, 60)}.AddTo(&message);
    float rate = 0;
    BPoint where;
    EXPECT_EQ(message.FindFloat("pulse_rate", &rate), B_OK);
    EXPECT_EQ(rate, 100000.0f);
    EXPECT_EQ(message.FindPoint("window_position", &where), B_OK);
    EXPECT_EQ(where, BPoint(40, 60));
}

// A name is changed if it is reserved or is a reserved name with underscores after it.
TEST(ProbeTable, EveryNameGetsAFieldOfItsOwn)
{
    ProbeTable probes;
    // If only "id" were changed, it would share the field id_ with a probe really called "id_". So
    // each of these moves on by one underscore: id to id_, id_ to id__, id__ to id___. "load"
    // needs no change.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"id", "id_"},     {"id_", "id__"},
        {"load", "load"},  {"pulse_rate", "pulse_rate_"},
        {"id__", "id___"}, {"window_position", "window_position_"}};
    for (const auto& [name, field] : cases)
        EXPECT_EQ(probes.FieldName(probes.Find(name)), field) << name;
    // The lookup goes by the name as given: "id_" is the second name asked for, probe 1, and not
    // probe 0, whose field is called id_.
    EXPECT_EQ(probes.Find("id_"), 1) << "a name keeps its probe";
    EXPECT_EQ(probes.Count(), 6);
}

} // namespace
