// The words of the 'stat' protocol that the viewer and every client share:
// the viewer's signature, the message code, the fields the viewer reads as a window's id and
// settings rather than as probes, and the range a window's pulse rate is
// clamped to. Clients in other languages carry copies that their tests pin
// to this file.
#ifndef ZENTREL_STAT_PROTOCOL_H
#define ZENTREL_STAT_PROTOCOL_H

#include <cstdint>
#include <string_view>

namespace stat_protocol {

// The signature the viewer runs under and clients address it by.
inline constexpr char kViewerSignature[] = "application/x-vnd.tolvek-zentrel";

// One batch of named samples from one client.
inline constexpr uint32_t kStatCode = 0x73746174; // 'stat'

// The window's id (a string), its pulse period in microseconds (a float) and
// the screen point of its left-top corner (a point).
inline constexpr char kIdField[] = "id";
inline constexpr char kPulseRateField[] = "pulse_rate";
inline constexpr char kWindowPositionField[] = "window_position";

// The times of a message's samples, in seconds since the epoch (a double:
// one for the whole message, or one per sample of its longest float field).
inline constexpr char kSampleTimeField[] = "sample_time";

// A pulse rate is clamped to this range, in microseconds.
inline constexpr float kMinPulseRate = 50000;
inline constexpr float kMaxPulseRate = 1000000;

// Whether a field is one the viewer reads itself, so no probe may take it.
constexpr bool IsReservedField(std::string_view name)
{
    return name == kIdField || name == kPulseRateField || name == kWindowPositionField;
}

} // namespace stat_protocol

#endif
