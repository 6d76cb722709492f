#include "BatchSender.h"

namespace tools::feed {

BatchSender::BatchSender(std::unique_ptr<BMessenger> viewer, SampleBatch::WindowSettings first,
                         std::unique_ptr<SampleBatch> spare)
    : fViewer(std::move(viewer)), fFirst(first), fSpare(std::move(spare))
{
    fThread = std::thread([this] { SendLoop(); });
}

BatchSender::~BatchSender()
{
    Finish();
}

bool BatchSender::Hand(std::unique_ptr<SampleBatch>* batch)
{
    std::unique_lock<std::mutex> guard(fMutex);
    fChanged.wait(guard, [this] { return fGone || fSpare != nullptr; });
    if (fGone)
        return false;
    fToSend = std::move(*batch);
    *batch = std::move(fSpare);
    fChanged.notify_all();
    return true;
}

bool BatchSender::Finish()
{
    {
        std::lock_guard<std::mutex> guard(fMutex);
        fFinishing = true;
        fChanged.notify_all();
    }
    if (fThread.joinable())
        fThread.join();
    fViewer.reset(); // writes out what the messenger holds
    std::lock_guard<std::mutex> guard(fMutex);
    return !fGone;
}

bool BatchSender::SentAny() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fSentAny;
}

void BatchSender::SendLoop()
{
    std::unique_lock<std::mutex> guard(fMutex);
    for (;;) {
        fChanged.wait(guard, [this] { return fFinishing || fToSend != nullptr; });
        if (fToSend == nullptr)
            return; // finishing, and nothing left
        std::unique_ptr<SampleBatch> batch = std::move(fToSend);
        guard.unlock();
        bool sent = true;
        for (BMessage& message : batch->Take()) {
            fFirst.AddTo(&message);
            fFirst = SampleBatch::WindowSettings();
            sent = sent && fViewer->SendMessage(&message) == B_OK;
        }
        guard.lock();
        fSpare = std::move(batch);
        fSentAny = fSentAny || sent;
        fChanged.notify_all();
        if (!sent) {
            fGone = true;
            return;
        }
    }
}

} // namespace tools::feed
