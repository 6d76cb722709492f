/*
 * Checks which time each sample gets when a message carries `sample_time` doubles, in seconds,
 * beside its arrival time in milliseconds. Timed builds one message and feeds two probes from a
 * single SampleTimes, so a table row shows how the same times fall on a long and a short run.
 */
#include "SampleTimes.h"
#include "Probe.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const int64 kArrival = 1766617200500;

std::vector<int64> TimesOf(const Probe& probe)
{
    std::vector<int64> times;
    for (int32 i = 0; i < probe.CountSamples(); i++)
        times.push_back(probe.Samples().Times().At(i));
    return times;
}

// A message with a field `a` of three values and `b` of one, and these sample times; the times
// its two probes get.
std::pair<std::vector<int64>, std::vector<int64>> Timed(std::vector<double> sampleTimes)
{
    // The times are compared, not the values, so the runs need not repeat what the message holds.
    BMessage message('stat');
    for (float v : {1.0f, 2.0f, 3.0f})
        message.AddFloat("a", v);
    message.AddFloat("b", 4);
    for (double t : sampleTimes)
        message.AddDouble("sample_time", t);
    Probe a("a", 16), b("b", 16);
    const float values[] = {1, 2, 3};
    const SampleTimes times(&message, kArrival);
    times.AddRun(&a, values, 3);
    times.AddRun(&b, values, 1);
    return {TimesOf(a), TimesOf(b)};
}

TEST(SampleTimes, TheFieldGivesOneTimeOrOnePerSample)
{
    // Two times match neither one for all nor `a`'s three, so even `b` falls back to arrival; one
    // NaN discards the whole list. 100.0015 s is 100001.5 ms, expected as 100002.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int64 at = kArrival;
    struct Case {
        std::vector<double> given;
        std::vector<int64> a, b;
    } cases[] = {
        {{}, {at, at, at}, {at}},
        {{1766617100.25}, {1766617100250, 1766617100250, 1766617100250}, {1766617100250}},
        {{100.0, 100.0015, 101.5}, {100000, 100002, 101500}, {101500}}, // b: the newest
        {{100.0, 101.0}, {at, at, at}, {at}},                           // fits neither way
        {{100.0, nan, 101.0}, {at, at, at}, {at}},
        {{2e11}, {at, at, at}, {at}},
        {{-5.5}, {-5500, -5500, -5500}, {-5500}},
    };
    for (const Case& c : cases) {
        const auto [a, b] = Timed(c.given);
        EXPECT_EQ(a, c.a) << c.given.size();
        EXPECT_EQ(b, c.b) << c.given.size();
    }
}

TEST(SampleTimes, AFloatSampleTimeIsAProbeLikeAnyOther)
{
    // A float field, unlike the doubles above: 5 stays a sample and the time is the arrival, not
    // 5000.
    BMessage message('stat');
    message.AddFloat("sample_time", 5);
    Probe probe("sample_time", 16);
    const float values[] = {5};
    SampleTimes(&message, kArrival).AddRun(&probe, values, 1);
    EXPECT_EQ(TimesOf(probe), std::vector<int64>{kArrival});
}

} // namespace
