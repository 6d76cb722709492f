#include "BatchSender.h"

namespace tools::feed {

namespace {

// A batch this small is sent by the thread that hands it over when the
// sending thread is idle: waking that thread would cost more than the
// overlap gains, and a slow feed then sleeps between its lines.
constexpr size_t kSentInPlace = 4096;

} // namespace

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
    if ((*batch)->Count() <= kSentInPlace && fToSend == nullptr) {
        guard.unlock();
        const bool sent = SendOne(**batch);
        guard.lock();
        return Sent(sent);
    }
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
        const bool sent = SendOne(*batch);
        guard.lock();
        fSpare = std::move(batch);
        fChanged.notify_all();
        if (!Sent(sent))
            return;
    }
}

// On either thread, never on both at once: a batch is sent in place only
// while the sending thread has none.
bool BatchSender::SendOne(SampleBatch& batch)
{
    bool sent = true;
    for (BMessage& message : batch.Take()) {
        fFirst.AddTo(&message);
        fFirst = SampleBatch::WindowSettings();
        sent = sent && fViewer->SendMessage(&message) == B_OK;
    }
    return sent;
}

// Under the lock: notes a send's outcome; false once the viewer has gone.
bool BatchSender::Sent(bool sent)
{
    fSentAny = fSentAny || sent;
    fGone = fGone || !sent;
    return sent;
}

} // namespace tools::feed
