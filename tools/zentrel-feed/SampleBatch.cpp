#include "SampleBatch.h"

#include "kit/private/app/FlatFormat.h"

namespace {

constexpr uint32 kStatMessage = 'stat';
constexpr const char* kIdField = "id";
constexpr const char* kPulseRateField = "pulse_rate";
constexpr const char* kPositionField = "window_position";

} // namespace

SampleBatch::SampleBatch(std::string id, WindowSettings first, size_t maxBytes)
    : fId(std::move(id)), fFirst(first), fMaxBytes(maxBytes)
{
    fBytes = EmptyBytes();
}

// A fixed-size field's header, item size and name; its values come on top.
// A variable-size one has no item size but a length per value instead.
size_t SampleBatch::FieldBytes(const std::string& name, size_t itemSize)
{
    return kit::flat::kFieldHeaderSize + sizeof(uint32) + name.size() + itemSize;
}

size_t SampleBatch::EmptyBytes() const
{
    size_t bytes = kit::flat::kHeaderSize + FieldBytes(kIdField, fId.size() + 1);
    if (fFirst.pulseRate.has_value())
        bytes += FieldBytes(kPulseRateField, sizeof(float));
    if (fFirst.position.has_value())
        bytes += FieldBytes(kPositionField, 2 * sizeof(float));
    return bytes;
}

// What one more sample of `probe` adds to the message: its value, and the
// field when it is the probe's first.
size_t SampleBatch::MoreBytes(const ProbeTable& probes, int32 probe) const
{
    const bool newField = size_t(probe) >= fPending.size() || fPending[size_t(probe)].empty();
    return newField ? FieldBytes(probes.FieldName(probe), sizeof(float)) : sizeof(float);
}

bool SampleBatch::Fits(const ProbeTable& probes, int32 probe) const
{
    return fBytes + MoreBytes(probes, probe) <= fMaxBytes;
}

void SampleBatch::Add(const ProbeTable& probes, int32 probe, float value)
{
    fBytes += MoreBytes(probes, probe);
    if (size_t(probe) >= fPending.size())
        fPending.resize(size_t(probe) + 1);
    fPending[size_t(probe)].push_back(value);
    fCount++;
}

BMessage SampleBatch::Take(const ProbeTable& probes)
{
    BMessage message(kStatMessage);
    message.AddString(kIdField, fId.c_str());
    if (fFirst.pulseRate.has_value())
        message.AddFloat(kPulseRateField, *fFirst.pulseRate);
    if (fFirst.position.has_value())
        message.AddPoint(kPositionField, *fFirst.position);
    fFirst = WindowSettings();
    for (size_t probe = 0; probe < fPending.size(); probe++) {
        std::vector<float>& values = fPending[probe];
        const char* name = probes.FieldName(int32(probe)).c_str();
        for (float value : values)
            message.AddFloat(name, value);
        values.clear();
    }
    fCount = 0;
    fBytes = EmptyBytes();
    return message;
}
