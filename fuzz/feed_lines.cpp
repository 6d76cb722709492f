// libFuzzer target: arbitrary bytes as the lines of a feed. The first byte
// picks the format, whether columns have given names, whether lines are
// explained and whether keys have windows of their own; every sample must name a probe of the
// table, every batch built from them must flatten within its limit, and every report of a bad token
// must stay short.
#include "LineParser.h"
#include "LineSink.h"
#include "ProbeTable.h"
#include "SampleBatch.h"
#include "TerminalText.h"

#include <cstdint>
#include <string_view>

using namespace tools;
using namespace tools::feed;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

constexpr size_t kBatchBytes = 4096;

class CheckingSink : public LineSink {
public:
    explicit CheckingSink(const ProbeTable& probes) : fProbes(probes) {}
    void Sample(int32 probe, float value) override
    {
        Check(probe >= 0 && probe < fProbes.Count());
        if (!fBatch.Add(fProbes, probe, value)) {
            Flush();
            Check(fBatch.Add(fProbes, probe, value));
        }
    }
    void BadToken(std::string_view token) override { Check(TerminalText(token).size() <= 80); }
    void BadRow(const std::string& why) override { Check(!why.empty()); }
    void Note(std::string_view how) override { Check(!how.empty()); }
    void Flush()
    {
        const size_t counted = fBatch.Bytes();
        size_t flattened = 0;
        for (BMessage& message : fBatch.Take()) {
            SampleBatch::WindowSettings{1.0f, BPoint(1, 2)}.AddTo(&message);
            flattened += size_t(message.FlattenedSize());
        }
        Check(flattened == counted);
        Check(counted <= kBatchBytes);
    }

private:
    const ProbeTable& fProbes;
    SampleBatch fBatch{"fuzz", kBatchBytes};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static constexpr LineFormat kFormats[] = {LineFormat::Detect, LineFormat::Columns,
                                              LineFormat::Pairs, LineFormat::Json};
    const LineFormat format = kFormats[data[0] % 4];
    std::vector<std::string> names;
    if (data[0] & 4)
        names = {"a", "", "id"};
    ProbeTable probes;
    LineParser parser(&probes, format, names);
    parser.Explain(data[0] & 8);
    parser.WindowPerKey(data[0] & 16);
    CheckingSink sink(probes);
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        parser.Parse(text.substr(0, end), &sink);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    parser.Finish(&sink);
    sink.Flush();
    return 0;
}
