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
    std::lock_guard<std::mutex> hold(fLock);
    if (fWaiting.size() >= kMaxWaiting)
        fWaiting.pop_front();
    fWaiting.push_back(std::move(flush));
    fWake.notify_one();
}

void FlushSender::Close()
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        fClosing = true;
        fWake.notify_one();
    }
    if (fThread.joinable())
        fThread.join();
    fViewer->Close();
}

void FlushSender::Run()
{
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
        fWake.wait(hold, [this] { return fClosing || !fWaiting.empty(); });
        if (fWaiting.empty())
            return;
        const std::vector<StatGroup> flush = std::move(fWaiting.front());
        fWaiting.pop_front();
        hold.unlock();
        fViewer->Send(flush);
        hold.lock();
    }
}

} // namespace tools::statsd
