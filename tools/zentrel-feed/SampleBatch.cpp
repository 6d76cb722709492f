#include "SampleBatch.h"

#include "StatProtocol.h"
#include "WireSizes.h"

#include <string_view>

namespace tools::feed {

namespace {

using stat_protocol::kIdField;
using stat_protocol::kPulseRateField;
using stat_protocol::kWindowPositionField;

// A field's header, item size (or value length) and name; its values come
// on top.
constexpr size_t FieldBytes(std::string_view name, size_t valueBytes)
{
    return wire::kFieldHeaderSize + sizeof(uint32) + name.size() + valueBytes;
}

constexpr size_t kSettingsBytes = FieldBytes(kPulseRateField, sizeof(float)) +
                                  FieldBytes(kWindowPositionField, 2 * sizeof(float));

} // namespace

void SampleBatch::WindowSettings::AddTo(BMessage* message) const
{
    if (pulseRate.has_value())
        message->AddFloat(kPulseRateField, *pulseRate);
    if (position.has_value())
        message->AddPoint(kWindowPositionField, *position);
}

SampleBatch::SampleBatch(std::string id, size_t maxBytes) : fId(std::move(id)), fMaxBytes(maxBytes)
{
    fBytes = EmptyBytes();
}

size_t SampleBatch::EmptyBytes() const
{
    return wire::kHeaderSize + FieldBytes(kIdField, fId.size() + 1) + kSettingsBytes;
}

bool SampleBatch::Add(const ProbeTable& probes, int32 probe, float value)
{
    if (size_t(probe) >= fFields.size())
        fFields.resize(size_t(probe) + 1);
    Field& field = fFields[size_t(probe)];
    // The value, and the field when this is its first.
    size_t more = sizeof(float);
    if (field.values.empty()) {
        if (field.name.empty())
            field.name = probes.FieldName(probe);
        more = FieldBytes(field.name, sizeof(float));
    }
    if (fBytes + more > fMaxBytes)
        return false;
    fBytes += more;
    field.values.push_back(value);
    fCount++;
    return true;
}

BMessage SampleBatch::Take()
{
    BMessage message(stat_protocol::kStatCode);
    message.AddString(kIdField, fId.c_str());
    for (Field& field : fFields) {
        for (float value : field.values)
            message.AddFloat(field.name.c_str(), value);
        field.values.clear();
    }
    fCount = 0;
    fBytes = EmptyBytes();
    return message;
}

} // namespace tools::feed
