// Messages that a looper's own thread reads in while it waits for its queue
// (the application's sockets). Waiting on them and on the queue in one poll
// spares a thread hand-off, and a wake-up, per message.
#ifndef KIT_PRIVATE_LOOPER_QUEUE_SOURCE_H
#define KIT_PRIVATE_LOOPER_QUEUE_SOURCE_H

#include "kit/private/looper/Deadline.h"

#include <Message.h>

#include <memory>
#include <vector>

namespace kit {

// A message and the handler it goes to: a handler token (BHandler's), or 0
// for the looper itself.
struct QueuedMessage {
    std::unique_ptr<BMessage> message;
    uint64 handlerToken = 0;
};

class QueueSource {
public:
    virtual ~QueueSource() = default;
    // Waits until input arrives, `wakeFd` turns readable or the deadline
    // passes, then appends at most `room` arrived messages, in order, to
    // `arrived`. What does not fit stays with the source for the next call.
    virtual void Gather(const Deadline& deadline, int wakeFd, size_t room,
                        std::vector<QueuedMessage>& arrived) = 0;
};

} // namespace kit

#endif
