/*
 * Gathers float samples by probe and row times by window, and turns them into one 'stat' message
 * per window that has samples. Add works out what a sample adds to the flattened size before it
 * stores anything, so a refusal leaves the byte count and the samples as they were. Take builds
 * the messages and resets the counters, but keeps field names and window ids for the next round.
 * RowTime opens a timed row, and both EndRow and Take close it.
 */
#include "SampleBatch.h"

#include "StatProtocol.h"
#include "WireSizes.h"

#include <string_view>

namespace tools::feed {

namespace {

using stat_protocol::kIdField;
using stat_protocol::kPulseRateField;
using stat_protocol::kSampleTimeField;
using stat_protocol::kWindowPositionField;

// A field's header, item size (or value length) and name; its values come
// on top.
constexpr size_t FieldBytes(std::string_view name, size_t valueBytes)
{
    return wire::kFieldHeaderSize + sizeof(uint32) + name.size() + valueBytes;
}

// Charged to a window once, with its first sample, whether or not settings are added later.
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
}

// The extra byte is the NUL that ends the id in the message.
size_t SampleBatch::EmptyBytes(const std::string& id)
{
    return wire::kHeaderSize + FieldBytes(kIdField, id.size() + 1) + kSettingsBytes;
}

void SampleBatch::RowTime(double seconds)
{
    fTimed = true;
    fRowTime = seconds;
    fRow++;
}

bool SampleBatch::Add(const ProbeTable& probes, int32 probe, float value)
{
    // `probe` is used as an index, so it must not be negative.
    if (size_t(probe) >= fFields.size())
        fFields.resize(size_t(probe) + 1);
    Field& field = fFields[size_t(probe)];
    // The value, and the field when this is its first, and its window's
    // message when this is the window's first, and the row's time when this
    // is the row's first sample in the window.
    size_t more = sizeof(float);
    // No values means the field is not in the messages yet, so its header and name are paid for
    // again after every Take. A first sample of "load" costs the field header plus 4 + 4 + 4
    // bytes, the next one 4.
    if (field.values.empty()) {
        if (field.name.empty()) {
            field.name = probes.FieldName(probe);
            field.window = probes.WindowOf(probe);
        }
        if (size_t(field.window) >= fWindows.size())
            fWindows.resize(size_t(field.window) + 1);
        Window& window = fWindows[size_t(field.window)];
        if (window.id.empty())
            window.id = field.window == 0 ? fId : fId + " " + probes.WindowKey(field.window);
        more = FieldBytes(field.name, sizeof(float)) +
               (window.fields == 0 ? EmptyBytes(window.id) : 0);
    }
    Window* stamped = nullptr;
    // A window starts at row -1 and RowTime counts from 1, so a row's first sample in a window
    // always finds a different number here, and later ones find the same.
    if (fTimed && fWindows[size_t(field.window)].row != fRow) {
        stamped = &fWindows[size_t(field.window)];
        more +=
            stamped->times.empty() ? FieldBytes(kSampleTimeField, sizeof(double)) : sizeof(double);
    }
    // When a full batch is taken in mid-row, RowTime has to be called again before the row's other
    // samples, as Take ends the timed row.
    if (fBytes + more > fMaxBytes)
        return false;
    if (field.values.empty())
        fWindows[size_t(field.window)].fields++;
    if (stamped != nullptr) {
        stamped->times.push_back(fRowTime);
        stamped->row = fRow;
    }
    fBytes += more;
    field.values.push_back(value);
    fCount++;
    return true;
}

// One message per window with samples, in window order.
std::vector<BMessage> SampleBatch::Take()
{
    std::vector<BMessage> messages;
    for (Window& window : fWindows) {
        // The index is noted before the message is appended, so it is the place the message will
        // have.
        window.message = window.fields > 0 ? messages.size() : kNoMessage;
        if (window.fields > 0) {
            messages.emplace_back(stat_protocol::kStatCode);
            messages.back().AddString(kIdField, window.id.c_str());
            for (double time : window.times)
                messages.back().AddDouble(kSampleTimeField, time);
        }
        window.fields = 0;
        window.times.clear();
        window.row = -1;
    }
    for (Field& field : fFields) {
        if (field.values.empty())
            continue;
        BMessage& message = messages[fWindows[size_t(field.window)].message];
        for (float value : field.values)
            message.AddFloat(field.name.c_str(), value);
        field.values.clear();
    }
    fCount = 0;
    fBytes = 0;
    fTimed = false;
    return messages;
}

} // namespace tools::feed
