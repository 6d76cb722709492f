/*
 * Addresses messages to a looper in this process or, through a connection, to another application.
 * A constructor fills in either fLooper, with a handler and its token if one other than the looper
 * is named, or fConnection. IsValid and SendMessage try the connection first and the looper
 * second. Once stored, fLooper is not dereferenced here but handed to LooperAccess.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "kit/private/looper/LooperAccess.h"
#include "kit/private/transport/TransportConnection.h"

namespace {

void SetResult(status_t* result, status_t status)
{
    if (result != nullptr)
        *result = status;
}

} // namespace

BMessenger::BMessenger() = default;

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    if (handler != nullptr && looper == nullptr)
        looper = handler->Looper();
    if (looper == nullptr) {
        SetResult(result, B_BAD_VALUE);
        return;
    }
    // A looper is itself a handler, so naming it as its own target passes without the membership
    // check.
    if (handler != nullptr && handler != looper && handler->Looper() != looper) {
        SetResult(result, B_BAD_HANDLER);
        return;
    }
    fLooper = const_cast<BLooper*>(looper);
    // The looper as its own handler is stored as token 0, so it equals a messenger made from the
    // looper alone.
    if (handler != nullptr && handler != looper) {
        fHandler = const_cast<BHandler*>(handler);
        fHandlerToken = kit::LooperAccess::Token(handler);
    }
    SetResult(result, B_OK);
}

BMessenger::BMessenger(const char* signature, status_t* result)
{
    std::string reason;
    // The reason text is dropped; the caller gets only the status.
    SetResult(result, kit::TransportConnection::Open(signature, &fConnection, &reason));
}

BMessenger::BMessenger(const BMessenger& other) = default;
BMessenger& BMessenger::operator=(const BMessenger& other) = default;
BMessenger::~BMessenger() = default;

bool BMessenger::IsValid() const
{
    if (fConnection != nullptr)
        return !fConnection->IsBroken();
    return kit::LooperAccess::Port(fLooper) != nullptr;
}

bool BMessenger::IsTargetLocal() const
{
    return fLooper != nullptr;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
    if (looper != nullptr)
        *looper = IsValid() ? fLooper : nullptr;
    // Null here also stands for the looper itself or a remote target; `looper` and IsTargetLocal
    // tell these apart.
    return IsValid() ? fHandler : nullptr;
}

bool BMessenger::LockTarget() const
{
    return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
    if (fLooper == nullptr)
        return B_BAD_VALUE;
    return kit::LooperAccess::Lock(fLooper, timeout);
}

status_t BMessenger::SendMessage(uint32 command) const
{
    BMessage message(command);
    return SendMessage(&message);
}

status_t BMessenger::SendMessage(BMessage* message, bigtime_t timeout) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (fConnection != nullptr)
        return fConnection->Send(*message, timeout);
    if (fLooper == nullptr)
        return B_BAD_PORT_ID;
    // The copy is what gets posted, so the caller keeps its own message.
    auto copy = std::make_unique<BMessage>(*message);
    return kit::LooperAccess::PostToToken(fLooper, copy, fHandlerToken, timeout);
}

bool BMessenger::operator==(const BMessenger& other) const
{
    // Handlers are compared by token, not by pointer. Two empty messengers are equal.
    return fLooper == other.fLooper && fHandlerToken == other.fHandlerToken &&
           fConnection == other.fConnection;
}
