#include "StatSender.h"

#include <Message.h>

namespace {

constexpr uint32 kStatMessage = 'stat';

} // namespace

StatSender::StatSender(std::string signature) : fViewer(std::move(signature)) {}

BMessage StatSender::MessageFor(const StatGroup& group)
{
    BMessage message(kStatMessage);
    message.AddString("id", group.id.c_str());
    for (const auto& [name, value] : group.fields)
        message.AddFloat(name.c_str(), value);
    return message;
}

bool StatSender::Send(const std::vector<StatGroup>& groups)
{
    if (!fViewer.Connect())
        return false;
    for (const StatGroup& group : groups) {
        BMessage message = MessageFor(group);
        if (!fViewer.Send(&message))
            return false;
    }
    return true;
}
