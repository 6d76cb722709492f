/*
 * Buffers flattened messages for a Unix socket and writes them from the sending threads or a
 * flusher thread. Open checks the path and the peer before it creates the object. Send appends a
 * frame, then writes it or leaves it to the flusher, which FlushLater runs. fMutex guards the
 * buffer and the state around it, and is released while waiting for socket room. Bytes before
 * fWritten are already sent; a break is recorded in fError and stays.
 */
#include "kit/private/transport/TransportConnection.h"

#include "kit/private/message/FlatFrame.h"
#include "kit/private/transport/RuntimeDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kit {

namespace {

const size_t kFlushSize = size_t(64) * 1024;
const bigtime_t kFlushDelay = 1000;
// How long a wait for the socket lasts before stop requests are checked.
const int kPollSliceMs = 100;

} // namespace

status_t TransportConnection::Open(const char* signature,
                                   std::shared_ptr<TransportConnection>* connection,
                                   std::string* reason)
{
    std::string socketPath, lockPath;
    status_t status = RuntimeDirectory::PathsFor(signature, false, &socketPath, &lockPath, reason);
    if (status != B_OK)
        return status;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *reason = std::string("socket: ") + std::strerror(errno);
        return B_ERROR;
    }
    // Also fails when a socket file was left behind but nobody listens on it, which counts as no
    // application running.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        *reason = socketPath + ": " + std::strerror(errno);
        close(fd);
        return B_BAD_PORT_ID;
    }
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel supplies the peer's user id, so this does not depend on anything the other side
    // sends.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
        *reason = socketPath + ": the application runs as another user";
        close(fd);
        return B_PERMISSION_DENIED;
    }
    connection->reset(new TransportConnection(fd));
    return B_OK;
}

TransportConnection::TransportConnection(int fd) : fFd(fd)
{
    // Started in the body, when the mutex, condition and buffer the thread uses are all
    // constructed.
    fFlusher = std::thread([this] { FlushLater(); });
}

TransportConnection::~TransportConnection()
{
    {
        std::unique_lock<std::mutex> guard(fMutex);
        fStopping = true;
        fPending.notify_all();
    }
    // The lock is released by now: the flusher needs it to see fStopping and leave. If it is
    // waiting for the socket, it notices after a poll slice of at most 100 ms.
    fFlusher.join();
    {
        std::unique_lock<std::mutex> guard(fMutex);
        fStopping = false; // the last flush waits as long as it takes
        FlushLocked(guard, Deadline());
    }
    close(fFd);
}

status_t TransportConnection::Send(const BMessage& message, bigtime_t timeout)
{
    const ssize_t size = message.FlattenedSize();
    if (size < 0)
        return status_t(size);
    // Fixed before the lock is taken, so time spent waiting for the mutex counts against the
    // timeout.
    const Deadline deadline = Deadline::After(timeout);
    std::unique_lock<std::mutex> guard(fMutex);
    if (fError != B_OK)
        return fError;
    // With 60 KiB pending, an 8 KiB message first forces a flush. A timeout here comes before the
    // message is appended, so the caller may send it again without duplicating it.
    if (fBuffer.size() + size_t(size) > kFlushSize && fBuffer.size() > fWritten) {
        const status_t status = FlushLocked(guard, deadline);
        if (status != B_OK)
            return status;
    }
    const bool wasEmpty = fBuffer.size() == fWritten;
    const status_t appended = FlatFrame::Append(message, &fBuffer);
    if (appended != B_OK)
        return appended;
    if (fBuffer.size() >= kFlushSize) {
        // The frame is accepted: what the deadline leaves unwritten goes
        // out with the flusher.
        const status_t status = FlushLocked(guard, deadline);
        return status == B_TIMED_OUT ? B_OK : status;
    }
    if (wasEmpty) {
        // A message after a quiet spell goes out at once, from here: one
        // that follows others closely waits for them to gather, and the
        // flusher, woken now, writes them out within the delay.
        if (system_time() - fLastWrite >= kFlushDelay && WriteSome() == B_OK &&
            fWritten == fBuffer.size())
            return B_OK;
        if (fError != B_OK)
            return fError;
        fFlushBy = Deadline::After(kFlushDelay);
        fPending.notify_all();
    }
    return B_OK;
}

status_t TransportConnection::Flush(bigtime_t timeout)
{
    std::unique_lock<std::mutex> guard(fMutex);
    return FlushLocked(guard, Deadline::After(timeout));
}

bool TransportConnection::IsBroken() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fError != B_OK;
}

status_t TransportConnection::FlushLocked(std::unique_lock<std::mutex>& guard,
                                          const Deadline& deadline)
{
    // The state is tested afresh each round, since other threads may append, write or break the
    // connection while WaitWritable has the mutex released.
    while (fError == B_OK && fWritten < fBuffer.size()) {
        const status_t status = WriteSome();
        if (status == B_WOULD_BLOCK && !WaitWritable(guard, deadline))
            return B_TIMED_OUT;
    }
    return fError;
}

// One non-blocking write; sets fError when the connection broke.
status_t TransportConnection::WriteSome()
{
    // The mutex is held, so the call must not block; MSG_NOSIGNAL turns a closed peer into an
    // error instead of SIGPIPE.
    const ssize_t written = send(fFd, fBuffer.data() + fWritten, fBuffer.size() - fWritten,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return B_WOULD_BLOCK;
        fError = B_BAD_PORT_ID;
        // Dropping the unsent bytes also lets the flusher sleep: with bytes pending and fError set
        // it would loop without writing anything.
        fBuffer.clear();
        fWritten = 0;
        return fError;
    }
    // A partial write only moves the offset: if 600 of 1000 bytes go out, the next call starts at
    // 600. The buffer is emptied once all are sent.
    fWritten += size_t(written);
    fLastWrite = system_time();
    if (fWritten == fBuffer.size()) {
        fBuffer.clear();
        fWritten = 0;
    }
    return B_OK;
}

// Waits, unlocked, until the socket takes more; false when the deadline
// passed or the connection is stopping.
bool TransportConnection::WaitWritable(std::unique_lock<std::mutex>& guard,
                                       const Deadline& deadline)
{
    pollfd polled{fFd, POLLOUT, 0};
    guard.unlock();
    int wait = deadline.PollTimeout();
    // A limit of 30 ms is kept, one of 5000 ms is cut to 100. Setting fStopping does not wake a
    // poll, so the slices bound how long a stop goes unseen.
    if (wait < 0 || wait > kPollSliceMs)
        wait = kPollSliceMs;
    poll(&polled, 1, wait);
    guard.lock();
    // True does not promise room: a slice may have run out, and FlushLocked then just tries again.
    return !fStopping && !deadline.HasPassed();
}

void TransportConnection::FlushLater()
{
    std::unique_lock<std::mutex> guard(fMutex);
    while (!fStopping) {
        fPending.wait(guard, [this] { return fStopping || fBuffer.size() > fWritten; });
        if (fStopping)
            break;
        // Lets further messages gather until fFlushBy, but ends early if a sender has emptied the
        // buffer meanwhile; the flush below then finds nothing to do.
        fFlushBy.Wait(fPending, guard, [this] { return fStopping || fBuffer.size() == fWritten; });
        if (!fStopping)
            FlushLocked(guard, Deadline());
    }
}

} // namespace kit
