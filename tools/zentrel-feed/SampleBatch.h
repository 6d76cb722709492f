// The samples read but not yet sent, and the 'stat' message that carries
// them: "id", then one float field per probe with samples, in probe order,
// each holding its samples in input order.
//
// The batch knows the flattened size of its message as it grows, so that
// the caller can send before a sample would take it past `maxBytes` (the
// wire format's limit by default); room for the window settings that ride
// on a feed's first message is always kept.
//
// Filled on the reading thread, turned into a message on the sending one:
// the batch keeps its own copy of each probe's field name.
#ifndef ZENTREL_FEED_SAMPLE_BATCH_H
#define ZENTREL_FEED_SAMPLE_BATCH_H

#include "ProbeTable.h"

#include <Message.h>
#include <Point.h>

#include <optional>
#include <string>
#include <vector>

namespace tools::feed {

class SampleBatch {
public:
    struct WindowSettings {
        std::optional<float> pulseRate; // microseconds
        std::optional<BPoint> position;

        void AddTo(BMessage* message) const;
    };

    SampleBatch(std::string id, size_t maxBytes);

    // Adds a sample, unless it would take the message past its limit.
    bool Add(const ProbeTable& probes, int32 probe, float value);

    size_t Count() const { return fCount; }
    // The flattened size of the message, with its window settings.
    size_t Bytes() const { return fBytes; }

    // The message of every sample held; the batch is empty afterwards.
    BMessage Take();

private:
    struct Field {
        std::string name;
        std::vector<float> values;
    };

    size_t EmptyBytes() const;

    const std::string fId;
    const size_t fMaxBytes;
    std::vector<Field> fFields; // by probe
    size_t fCount = 0;
    size_t fBytes;
};

} // namespace tools::feed

#endif
