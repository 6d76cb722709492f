// Reads waiting UDP datagrams in batches (recvmmsg) into an aggregator.
#ifndef ZENTREL_STATSD_UDP_BATCH_READER_H
#define ZENTREL_STATSD_UDP_BATCH_READER_H

#include <sys/socket.h>
#include <vector>

namespace tools::statsd {

class StatsdAggregator;

class UdpBatchReader {
public:
    static constexpr unsigned kBatch = 64;
    // The largest UDP payload fits, so no datagram is ever cut.
    static constexpr size_t kDatagramBytes = 65536;

    UdpBatchReader();

    // Takes what waits on `fd`, at most `maxBatches` batches; true when
    // more may be waiting.
    bool Read(int fd, StatsdAggregator* aggregator, int maxBatches);

private:
    std::vector<char> fBuffer;
    std::vector<iovec> fVectors;
    std::vector<mmsghdr> fHeaders;
};

} // namespace tools::statsd

#endif
