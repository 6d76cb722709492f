#include "ViewerLink.h"

#include <Message.h>

namespace {

constexpr uint32 kStatMessage = 'stat';

} // namespace

ViewerLink::ViewerLink(std::string signature) : fViewer(std::move(signature)) {}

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
    return fViewer.Connect();
}

void ViewerLink::Send(const std::vector<WindowUpdate>& updates, std::vector<std::string>* notices)
{
    bool sent = Connect();
    for (const WindowUpdate& update : updates) {
        if (!sent)
            break;
        BMessage message = MessageFor(update);
        sent = fViewer.Send(&message);
    }
    if (!sent) {
        if (!fGone)
            notices->push_back("the viewer has gone; showing again once it is back");
        fGone = true;
    } else if (fGone) {
        notices->push_back("the viewer is back");
        fGone = false;
    }
}
