/*
 * Reaches a looper's lock and queue through its registered port, using the looper pointer as a
 * mere look-up key; Handler alone follows that pointer, hence its need for the lock.
 */
#include "kit/private/looper/LooperAccess.h"

#include <Handler.h>
#include <Looper.h>

namespace kit {

status_t LooperAccess::Post(const BLooper* looper, std::unique_ptr<BMessage>& message,
                            const BHandler* handler, bigtime_t timeout)
{
    // The looper is only compared by address, but the handler is read and so must still exist.
    if (handler != nullptr && handler != looper && handler->Looper() != looper)
        return B_BAD_HANDLER;
    return PostToToken(looper, message, handler == nullptr ? 0 : Token(handler), timeout);
}

status_t LooperAccess::PostToToken(const BLooper* looper, std::unique_ptr<BMessage>& message,
                                   uint64 token, bigtime_t timeout)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<LooperPort> port = Port(looper);
    if (port == nullptr)
        return B_BAD_PORT_ID;
    QueuedMessage entry{std::move(message), token};
    const status_t status = port->queue.Push(entry, timeout);
    // A failed Push leaves the entry as it was, so the message can go back to the caller.
    if (status != B_OK)
        message = std::move(entry.message);
    return status;
}

status_t LooperAccess::Lock(const BLooper* looper, bigtime_t timeout, bool* first)
{
    std::shared_ptr<LooperPort> port = Port(looper);
    // The local port reference keeps the lock in memory for the whole wait, even if the looper is
    // deleted meanwhile.
    return port == nullptr ? B_BAD_VALUE : port->lock.Acquire(timeout, first);
}

std::shared_ptr<LooperPort> LooperAccess::Port(const BLooper* looper)
{
    return looper == nullptr ? nullptr : LooperRegistry::Get().Find(looper);
}

uint64 LooperAccess::Token(const BHandler* handler)
{
    return handler->fToken;
}

BHandler* LooperAccess::Handler(const BLooper* looper, uint64 token)
{
    return token != 0 ? looper->HandlerForToken(token) : nullptr;
}

} // namespace kit
