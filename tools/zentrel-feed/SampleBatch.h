// The samples read but not yet sent, and the 'stat' message that carries
// them: "id", then one float field per probe with samples, in probe order,
// each holding its samples in input order. The first message also carries
// the window's "pulse_rate" and "window_position" when given.
//
// The batch knows the flattened size of its message as it grows, so that
// the caller can send before a sample would take it past `maxBytes` (the
// wire format's limit by default).
#ifndef ZENTREL_FEED_SAMPLE_BATCH_H
#define ZENTREL_FEED_SAMPLE_BATCH_H

#include "ProbeTable.h"

#include <Message.h>
#include <Point.h>

#include <optional>
#include <string>
#include <vector>

class SampleBatch {
public:
    struct WindowSettings {
        std::optional<float> pulseRate; // microseconds
        std::optional<BPoint> position;
    };

    SampleBatch(std::string id, WindowSettings first, size_t maxBytes);

    // Whether one more sample of `probe` keeps the message within its limit.
    bool Fits(const ProbeTable& probes, int32 probe) const;
    void Add(const ProbeTable& probes, int32 probe, float value);

    size_t Count() const { return fCount; }
    // The flattened size of the message that Take would build now.
    size_t Bytes() const { return fBytes; }

    // The message of every sample held; the batch is empty afterwards.
    BMessage Take(const ProbeTable& probes);

private:
    static size_t FieldBytes(const std::string& name, size_t itemSize);
    size_t MoreBytes(const ProbeTable& probes, int32 probe) const;
    size_t EmptyBytes() const;

    const std::string fId;
    WindowSettings fFirst; // cleared once sent
    const size_t fMaxBytes;
    std::vector<std::vector<float>> fPending; // by probe
    size_t fCount = 0;
    size_t fBytes;
};

#endif
