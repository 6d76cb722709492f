// BMessenger: an address for messages, in this process or another.
//
// A local messenger names a handler and its looper; SendMessage posts a copy
// to that looper's queue, for that handler. A messenger made from a
// signature connects to the application running under it (through the
// kit's socket transport) and keeps that one connection for all its sends;
// copies share it. A messenger to a looper that is gone, or to an
// application that does not run, reports B_BAD_PORT_ID.
//
// SendMessage waits while the target's queue (or socket) is full, up to
// `timeout` microseconds (B_TIMED_OUT). A remote messenger gathers messages
// and writes them out within a millisecond; every message it accepted is
// written before its last copy is destroyed.
//
// Threading: a messenger may be used from any thread; a copy per thread is
// cheapest.
#ifndef KIT_MESSENGER_H
#define KIT_MESSENGER_H

#include <SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;
class BMessage;

namespace kit {
class TransportConnection;
}

class BMessenger {
public:
    BMessenger();
    // To `handler` in `looper`; either may be null. With only a handler, its
    // looper at this time is used; with only a looper, the looper itself.
    // B_BAD_HANDLER when the handler is not in the looper, B_BAD_VALUE when
    // neither is given or the handler is in no looper.
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
               status_t* result = nullptr);
    // To the application running under `signature`.
    explicit BMessenger(const char* signature, status_t* result = nullptr);
    BMessenger(const BMessenger& other);
    BMessenger& operator=(const BMessenger& other);
    ~BMessenger();

    bool IsValid() const;
    bool IsTargetLocal() const;
    // The target handler (null for a looper itself or a remote target), and
    // its looper in `looper` when given.
    BHandler* Target(BLooper** looper) const;
    bool LockTarget() const;
    status_t LockTargetWithTimeout(bigtime_t timeout) const;

    status_t SendMessage(uint32 command) const;
    status_t SendMessage(BMessage* message, bigtime_t timeout = B_INFINITE_TIMEOUT) const;

    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
    BLooper* fLooper = nullptr;
    BHandler* fHandler = nullptr;
    uint64 fHandlerToken = 0; // 0: the looper itself
    std::shared_ptr<kit::TransportConnection> fConnection;
};

#endif
