/*
 * Adds up how far the counters of all devices grew between two samples and scales the sums to KiB
 * per second.
 */
#include "Traffic.h"

namespace tools::sysmon {

namespace {

uint64_t Growth(uint64_t before, uint64_t after)
{
    return after >= before ? after - before : 0;
}

} // namespace

std::pair<float, float> Traffic::Rates(const Counters& before, const Counters& after,
                                       double seconds)
{
    if (!(seconds > 0.0))
        return {0.0f, 0.0f};
    uint64_t in = 0;
    uint64_t out = 0;
    for (const auto& [name, now] : after) {
        auto then = before.find(name);
        // A new device has no earlier count, so its whole total would otherwise look like traffic
        // of this interval.
        if (then == before.end())
            continue;
        in += Growth(then->second.in, now.in);
        out += Growth(then->second.out, now.out);
    }
    // For example, 2097152 bytes in 2 seconds give 1024.
    const double scale = 1.0 / 1024.0 / seconds;
    return {static_cast<float>(static_cast<double>(in) * scale),
            static_cast<float>(static_cast<double>(out) * scale)};
}

} // namespace tools::sysmon
