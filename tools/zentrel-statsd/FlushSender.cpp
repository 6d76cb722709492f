/*
 * Passes flushes to one worker thread through a queue bounded by its bytes. Submit adds under
 * fLock and wakes Run, which takes the oldest flush and sends it with the lock released. Close
 * sets fClosing, joins the thread once the queue has drained, and only then closes the viewer
 * link, which the worker may use until it ends.
 */
#include "FlushSender.h"

namespace tools::statsd {

FlushSender::FlushSender(ViewerLink* viewer) : fViewer(viewer) {}

FlushSender::~FlushSender()
{
    Close();
}

void FlushSender::Start()
{
    fThread = std::thread([this] { Run(); });
}

void FlushSender::Submit(std::vector<StatGroup> flush)
{
    const size_t bytes = Bytes(flush);
    std::lock_guard<std::mutex> hold(fLock);
    // This may empty the queue, so a flush larger than the whole limit still gets in.
    while (!fWaiting.empty() && fWaitingBytes + bytes > kMaxWaitingBytes) {
        fWaitingBytes -= fWaiting.front().bytes;
        fWaiting.pop_front();
    }
    fWaitingBytes += bytes;
    fWaiting.push_back({std::move(flush), bytes});
    fWake.notify_one();
}

void FlushSender::Close()
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        fClosing = true;
        fWake.notify_one();
    }
    // Not joinable if Start was not called or Close already ran, as the destructor calls it again.
    if (fThread.joinable())
        fThread.join();
    fViewer->Close();
}

void FlushSender::Run()
{
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
        fWake.wait(hold, [this] { return fClosing || !fWaiting.empty(); });
        // Awake with nothing waiting means closing; checking the queue rather than fClosing lets
        // the remaining flushes go out first.
        if (fWaiting.empty())
            return;
        const std::vector<StatGroup> flush = std::move(fWaiting.front().flush);
        fWaitingBytes -= fWaiting.front().bytes;
        fWaiting.pop_front();
        hold.unlock();
        fViewer->Send(flush);
        hold.lock();
    }
}

size_t FlushSender::Bytes(const std::vector<StatGroup>& flush)
{
    // Strings beyond their inline room are blocks of their own.
    const auto text = [](const std::string& string) {
        return string.capacity() > 15 ? string.capacity() + 1 : 0;
    };
    // Capacities count rather than sizes, as they are what the heap holds.
    size_t bytes = flush.capacity() * sizeof(StatGroup);
    for (const StatGroup& stat : flush) {
        bytes += text(stat.id) + stat.fields.capacity() * sizeof(StatField);
        for (const StatField& field : stat.fields)
            bytes += text(field.name);
    }
    return bytes;
}

} // namespace tools::statsd
