// Sends full batches to the viewer on a thread of its own, so that turning
// samples into a message and writing it overlaps with reading the next
// ones; a small batch goes from the handing thread itself while the
// sending thread is idle. One batch is sent while the next one fills: handing over a batch
// waits while the one before is still being sent, which carries the
// viewer's back-pressure to the reader. Batches go out in the order handed
// over; the feed's window settings ride on the first.
#ifndef ZENTREL_FEED_BATCH_SENDER_H
#define ZENTREL_FEED_BATCH_SENDER_H

#include "SampleBatch.h"

#include <Messenger.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tools::feed {

class BatchSender {
public:
    BatchSender(std::unique_ptr<BMessenger> viewer, SampleBatch::WindowSettings first,
                std::unique_ptr<SampleBatch> spare);
    // Sends what was handed over, and writes it out.
    ~BatchSender();
    BatchSender(const BatchSender&) = delete;
    BatchSender& operator=(const BatchSender&) = delete;

    // Hands `*batch` over to be sent and puts an empty batch in its place;
    // false (nothing handed over) once the viewer has gone.
    bool Hand(std::unique_ptr<SampleBatch>* batch);
    // Waits until everything handed over is written out; false when the
    // viewer has gone. No Hand may follow.
    bool Finish();
    // Whether any message was sent.
    bool SentAny() const;

private:
    void SendLoop();
    bool SendOne(SampleBatch& batch);
    bool Sent(bool sent);

    std::unique_ptr<BMessenger> fViewer; // used by one thread at a time
    SampleBatch::WindowSettings fFirst;
    mutable std::mutex fMutex;
    std::condition_variable fChanged;
    std::unique_ptr<SampleBatch> fToSend; // handed over, not yet taken
    std::unique_ptr<SampleBatch> fSpare;  // sent, empty, for the next Hand
    bool fFinishing = false;
    bool fGone = false;
    bool fSentAny = false;
    std::thread fThread;
};

} // namespace tools::feed

#endif
