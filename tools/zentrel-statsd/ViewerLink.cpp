/*
 * Passes flushes from the submitting thread to a worker through a queue limited in bytes. Submit
 * appends, Run takes the oldest and sends it, and Close lets the queue drain before it joins.
 * fLock guards the queue, its byte count and fClosing; the connection, fAnnounced and fToldGone
 * have no lock and belong to the worker once Start has run. The writer is then called on that
 * thread too.
 */
#include "ViewerLink.h"

#include <Message.h>

#include <cstdio>

namespace tools::statsd {

ViewerLink::ViewerLink(std::string signature, std::optional<float> pulseRate, Writer writer)
    : fViewer(std::move(signature)), fPulseRate(pulseRate), fWriter(std::move(writer))
{
    if (!fWriter)
        fWriter = [](const std::string& line) { std::fputs(line.c_str(), stderr); };
}

ViewerLink::~ViewerLink()
{
    Close();
}

bool ViewerLink::Connect()
{
    if (fViewer.Connected())
        return true;
    if (!fViewer.Connect())
        return false;
    // Speaks only if Lost has reported the viewer gone, so the first connection is silent.
    if (fToldGone)
        fWriter("zentrel-statsd: a viewer runs again; sending to it\n");
    fToldGone = false;
    return true;
}

void ViewerLink::Start()
{
    // Call it once: assigning to a std::thread that is still joinable ends the program.
    fThread = std::thread([this] { Run(); });
}

void ViewerLink::Submit(std::vector<StatGroup> flush)
{
    // Measured before the lock is taken and stored with the flush, so the same number is
    // subtracted later.
    const size_t bytes = Bytes(flush);
    std::lock_guard<std::mutex> hold(fLock);
    // With 10 and 5 MiB waiting, a new 4 MiB would make 19, so the 10 goes and 9 remain. A flush
    // above the limit by itself empties the queue and is still accepted.
    while (!fWaiting.empty() && fWaitingBytes + bytes > kMaxWaitingBytes) {
        fWaitingBytes -= fWaiting.front().bytes;
        fWaiting.pop_front();
    }
    fWaitingBytes += bytes;
    fWaiting.push_back({std::move(flush), bytes});
    fWake.notify_one();
}

void ViewerLink::Close()
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        fClosing = true;
        fWake.notify_one();
    }
    // Not joinable when Start never ran or Close was called before, as when the destructor follows
    // an explicit Close.
    if (fThread.joinable())
        fThread.join();
    fViewer.Close();
}

void ViewerLink::Run()
{
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
        fWake.wait(hold, [this] { return fClosing || !fWaiting.empty(); });
        // An empty queue after waking means closing; while flushes wait, they are sent first.
        if (fWaiting.empty())
            return;
        const std::vector<StatGroup> flush = std::move(fWaiting.front().flush);
        fWaitingBytes -= fWaiting.front().bytes;
        fWaiting.pop_front();
        // Sending happens unlocked, so Submit does not wait for the viewer.
        hold.unlock();
        Send(flush);
        hold.lock();
    }
}

void ViewerLink::Send(const std::vector<StatGroup>& flush)
{
    if (!Connect()) {
        Lost();
        return;
    }
    for (const StatGroup& stat : flush) {
        if (fAnnounced.size() >= kMaxAnnounced)
            fAnnounced.clear();
        // Without a pulse rate nothing is remembered. The id is entered before the send succeeds,
        // which does no harm because a failure goes through Lost, which clears the set.
        const bool first = fPulseRate.has_value() && fAnnounced.insert(stat.id).second;
        BMessage message = stat.Message(first ? fPulseRate : std::nullopt);
        if (!fViewer.Send(&message)) {
            Lost();
            return;
        }
    }
}

size_t ViewerLink::Bytes(const std::vector<StatGroup>& flush)
{
    // Strings beyond their inline room are blocks of their own.
    const auto text = [](const std::string& string) {
        // Counts capacity, not length, plus the terminating zero: a capacity of 30 costs 31 bytes,
        // one of 15 none.
        return string.capacity() > 15 ? string.capacity() + 1 : 0;
    };
    size_t bytes = flush.capacity() * sizeof(StatGroup);
    for (const StatGroup& stat : flush) {
        bytes += text(stat.id) + stat.fields.capacity() * sizeof(StatField);
        for (const StatField& field : stat.fields)
            bytes += text(field.name);
    }
    return bytes;
}

// A new viewer knows none of the windows: each gets its first message again.
void ViewerLink::Lost()
{
    // Closing makes the next Connect try afresh instead of taking the old connection for a live
    // one.
    fViewer.Close();
    fAnnounced.clear();
    if (!fToldGone)
        fWriter("zentrel-statsd: the viewer has gone; aggregating until one runs again\n");
    fToldGone = true;
}

} // namespace tools::statsd
