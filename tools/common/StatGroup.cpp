#include "StatGroup.h"

#include <Message.h>

namespace {

constexpr uint32 kStatMessage = 'stat';

} // namespace

BMessage StatGroup::Message(std::optional<float> pulseRate) const
{
    BMessage message(kStatMessage);
    message.AddString("id", id.c_str());
    if (pulseRate.has_value())
        message.AddFloat("pulse_rate", *pulseRate);
    for (const StatField& field : fields)
        message.AddFloat(field.name.c_str(), field.value);
    return message;
}
