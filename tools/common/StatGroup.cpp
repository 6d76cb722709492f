/*
 * Builds a fresh message from a group on each call, leaving the group as it was.
 */
#include "StatGroup.h"

#include "StatProtocol.h"

#include <Message.h>

namespace tools {

BMessage StatGroup::Message(std::optional<float> pulseRate) const
{
    BMessage message(stat_protocol::kStatCode);
    message.AddString(stat_protocol::kIdField, id.c_str());
    // Presence decides, not value: a rate of 0 is still sent.
    if (pulseRate.has_value())
        message.AddFloat(stat_protocol::kPulseRateField, *pulseRate);
    for (const StatField& field : fields)
        message.AddFloat(field.name.c_str(), field.value);
    return message;
}

} // namespace tools
