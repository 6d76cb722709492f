/*
 * Keeps a messenger from a successful Connect until a failed Send or a Close; a null pointer is
 * the disconnected state, in which Send returns false without trying to connect.
 */
#include "ViewerConnection.h"

#include <Message.h>
#include <Messenger.h>

namespace tools {

ViewerConnection::ViewerConnection(std::string signature) : fSignature(std::move(signature)) {}

// Defined here because deleting the messenger needs the complete BMessenger type.
ViewerConnection::~ViewerConnection() = default;

bool ViewerConnection::Connect()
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

bool ViewerConnection::Send(BMessage* message)
{
    if (fMessenger != nullptr && fMessenger->SendMessage(message, kSendTimeout) == B_OK)
        return true;
    fMessenger.reset();
    return false;
}

void ViewerConnection::Close()
{
    fMessenger.reset();
}

} // namespace tools
