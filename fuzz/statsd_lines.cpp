// Fuzzes the statsd line parser and aggregator: any packet, read with a
// small series limit, flushed twice, and escaped for a note. The first byte
// picks the naming options.
#include "StatsdAggregator.h"
#include "TerminalText.h"

#include <cstdint>
#include <string_view>

using namespace tools;
using namespace tools::statsd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    AggregatorSettings settings;
    settings.maxSeries = 64;
    settings.tagsInNames = (data[0] & 1) != 0;
    if ((data[0] & 2) != 0)
        settings.id = "fuzz";
    settings.percentiles = {50, 99.9};
    const std::string_view packet(reinterpret_cast<const char*>(data) + 1, size - 1);
    StatsdAggregator aggregator(settings, [](std::string_view reason, std::string_view line) {
        (void)TerminalText(reason);
        (void)TerminalText(line);
    });
    aggregator.IngestPacket(packet);
    aggregator.Flush(0.5);
    aggregator.IngestPacket(packet);
    aggregator.Flush(1);
    return 0;
}
