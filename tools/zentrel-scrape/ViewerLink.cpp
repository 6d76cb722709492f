#include "ViewerLink.h"

#include <Message.h>
#include <Messenger.h>

namespace {

constexpr uint32 kStatMessage = 'stat';
// A viewer that takes no message for this long is taken as gone.
constexpr bigtime_t kSendTimeout = 5000000;

} // namespace

ViewerLink::ViewerLink(std::string signature) : fSignature(std::move(signature)) {}

ViewerLink::~ViewerLink() = default;

BMessage ViewerLink::MessageFor(const WindowUpdate& update)
{
    BMessage message(kStatMessage);
    message.AddString("id", update.id.c_str());
    for (const ProbeValue& value : update.values)
        message.AddFloat(value.name.c_str(), value.value);
    return message;
}

bool ViewerLink::Connect()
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

void ViewerLink::Send(const std::vector<WindowUpdate>& updates, std::vector<std::string>* notices)
{
    bool sent = Connect();
    for (const WindowUpdate& update : updates) {
        if (!sent)
            break;
        BMessage message = MessageFor(update);
        sent = fMessenger->SendMessage(&message, kSendTimeout) == B_OK;
    }
    if (!sent) {
        fMessenger.reset();
        if (!fGone)
            notices->push_back("the viewer has gone; showing again once it is back");
        fGone = true;
    } else if (fGone) {
        notices->push_back("the viewer is back");
        fGone = false;
    }
}
