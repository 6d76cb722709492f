// Kit-internal ways into loopers that may be gone, for code that holds a
// looper pointer without its lock: messengers, the socket transport, the
// display thread. None of these takes the looper's lock, and none waits
// longer than its timeout (0: fail at once, B_WOULD_BLOCK, when the queue is
// full), so the display thread can post without ever blocking.
#ifndef KIT_PRIVATE_LOOPER_LOOPER_ACCESS_H
#define KIT_PRIVATE_LOOPER_LOOPER_ACCESS_H

#include <Message.h>

#include "kit/private/looper/LooperRegistry.h"

#include <memory>

class BHandler;
class BLooper;

namespace kit {

class LooperAccess {
public:
    // Posts to `handler` (null: the looper itself). B_BAD_PORT_ID when the
    // looper is gone, B_BAD_HANDLER when the handler is not the looper's.
    // On failure `message` is left with the caller.
    static status_t Post(const BLooper* looper, std::unique_ptr<BMessage>& message,
                         const BHandler* handler, bigtime_t timeout);
    // The same by handler token (0: the looper itself); a token whose
    // handler has left the looper is dropped at dispatch.
    static status_t PostToToken(const BLooper* looper, std::unique_ptr<BMessage>& message,
                                uint64 token, bigtime_t timeout);
    // Locks a looper that may be gone (B_BAD_VALUE then) without touching it.
    static status_t Lock(const BLooper* looper, bigtime_t timeout, bool* first = nullptr);
    // The shared lock and queue of a live looper, or null.
    static std::shared_ptr<LooperPort> Port(const BLooper* looper);
    static uint64 Token(const BHandler* handler);
    // The looper's handler with that token, or null; the looper must be locked.
    static BHandler* Handler(const BLooper* looper, uint64 token);
};

} // namespace kit

#endif
