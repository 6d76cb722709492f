// A client's connection to a running application's socket.
//
// Messages are flattened into frames in a userspace buffer and written in
// large pieces: the buffer is written out when it holds 64 KiB, within a
// millisecond of its first unwritten frame (by a flusher thread), and on
// destruction. A message sent a millisecond or more after the last write is
// written at once by Send, so a slow sender never wakes the flusher. A full socket (the application
// is behind) makes Send wait up to its timeout; a broken connection is an error status, never a
// signal. Thread-safe: copies of one messenger share one connection.
#ifndef KIT_PRIVATE_TRANSPORT_TRANSPORT_CONNECTION_H
#define KIT_PRIVATE_TRANSPORT_TRANSPORT_CONNECTION_H

#include <Message.h>

#include "kit/private/looper/Deadline.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit {

class TransportConnection {
public:
    // Connects to the application running under `signature`: B_BAD_PORT_ID
    // when none runs, B_PERMISSION_DENIED when its directory or its peer is
    // not the user's own.
    static status_t Open(const char* signature, std::shared_ptr<TransportConnection>* connection,
                         std::string* reason);
    TransportConnection(const TransportConnection&) = delete;
    TransportConnection& operator=(const TransportConnection&) = delete;
    // Writes out what is buffered (waiting as long as the application takes),
    // then closes.
    ~TransportConnection();

    // B_OK once the message is buffered or written; B_TIMED_OUT (nothing
    // sent) when the socket stayed full for `timeout` microseconds;
    // B_BAD_PORT_ID once the application has gone; the flattening error for
    // a message that cannot be flattened.
    status_t Send(const BMessage& message, bigtime_t timeout);
    // Writes out everything buffered.
    status_t Flush(bigtime_t timeout);
    bool IsBroken() const;

private:
    explicit TransportConnection(int fd);

    status_t FlushLocked(std::unique_lock<std::mutex>& guard, const Deadline& deadline);
    status_t WriteSome();
    bool WaitWritable(std::unique_lock<std::mutex>& guard, const Deadline& deadline);
    void FlushLater();

    const int fFd;
    mutable std::mutex fMutex;
    std::condition_variable fPending;
    std::vector<char> fBuffer;
    size_t fWritten = 0; // bytes of fBuffer already on the socket
    Deadline fFlushBy;
    bigtime_t fLastWrite = 0; // when bytes last went on the socket
    status_t fError = B_OK;
    bool fStopping = false;
    std::thread fFlusher;
};

} // namespace kit

#endif
