/*
 * Drains a UDP socket with up to 64 datagrams per system call and passes each one to the
 * aggregator as a view. The views point into a buffer that the next batch overwrites.
 */
#include "UdpBatchReader.h"

#include "StatsdAggregator.h"

#include <string_view>

namespace tools::statsd {

UdpBatchReader::UdpBatchReader()
    : fBuffer(kBatch * kDatagramBytes), fVectors(kBatch), fHeaders(kBatch)
{
    // Ties each header to its own slice once. The headers keep pointers into the other two
    // vectors, so none of them may be resized later.
    for (unsigned i = 0; i < kBatch; i++) {
        fVectors[i] = {fBuffer.data() + i * kDatagramBytes, kDatagramBytes};
        fHeaders[i] = {};
        fHeaders[i].msg_hdr.msg_iov = &fVectors[i];
        fHeaders[i].msg_hdr.msg_iovlen = 1;
    }
}

bool UdpBatchReader::Read(int fd, StatsdAggregator* aggregator, int maxBatches)
{
    for (int batch = 0; batch < maxBatches; batch++) {
        const int received = recvmmsg(fd, fHeaders.data(), kBatch, MSG_DONTWAIT, nullptr);
        if (received <= 0)
            return false; // nothing waits (or an error that the next wake-up shows again)
        for (int i = 0; i < received; i++)
            aggregator->IngestPacket(std::string_view(
                static_cast<const char*>(fVectors[i].iov_base), fHeaders[i].msg_len));
        // A batch that is not full means the queue ran empty, which saves a further call.
        if (unsigned(received) < kBatch)
            return false;
    }
    return true;
}

} // namespace tools::statsd
