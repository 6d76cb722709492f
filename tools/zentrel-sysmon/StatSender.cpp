#include "StatSender.h"

#include <Message.h>
#include <Messenger.h>

namespace {

constexpr uint32 kStatMessage = 'stat';
// A viewer that does not take a message within this time is taken as gone.
constexpr bigtime_t kSendTimeout = 5000000;

} // namespace

StatSender::StatSender(std::string signature) : fSignature(std::move(signature)) {}

StatSender::~StatSender() = default;

BMessage StatSender::MessageFor(const StatGroup& group)
{
    BMessage message(kStatMessage);
    message.AddString("id", group.id.c_str());
    for (const auto& [name, value] : group.fields)
        message.AddFloat(name.c_str(), value);
    return message;
}

bool StatSender::Connect()
{
    if (fMessenger != nullptr && fMessenger->IsValid())
        return true;
    status_t result = B_OK;
    fMessenger = std::make_unique<BMessenger>(fSignature.c_str(), &result);
    if (result == B_OK && fMessenger->IsValid())
        return true;
    fMessenger.reset();
    return false;
}

bool StatSender::Send(const std::vector<StatGroup>& groups)
{
    if (!Connect())
        return false;
    for (const StatGroup& group : groups) {
        BMessage message = MessageFor(group);
        if (fMessenger->SendMessage(&message, kSendTimeout) != B_OK) {
            fMessenger.reset();
            return false;
        }
    }
    return true;
}
