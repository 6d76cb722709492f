// The samples read but not yet sent, and the 'stat' messages that carry
// them, one per window with samples (the feed's own, "<id>", and with
// --window-per-key one per key, "<id> <key>"): "id", then one float field
// per probe with samples, in probe order, each holding its samples in input
// order; and a double "sample_time" of the rows' times when they have them.
//
// The batch knows the flattened size of its messages as they grow, so that
// the caller can send before a sample would take them past `maxBytes` (the
// wire format's limit by default) together, so each alone; room for the
// window settings that ride on a feed's first message is always kept.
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

    // The samples added from now on, until EndRow, are of one row, taken at
    // `seconds` since the epoch: each window they go to has that time once
    // more in its "sample_time".
    void RowTime(double seconds);
    void EndRow() { fTimed = false; }
    // Adds a sample, unless it would take the messages past their limit.
    bool Add(const ProbeTable& probes, int32 probe, float value);

    size_t Count() const { return fCount; }
    // The flattened size of the messages, each with its window settings.
    size_t Bytes() const { return fBytes; }

    // The messages of every sample held; the batch is empty afterwards.
    std::vector<BMessage> Take();

private:
    struct Field {
        std::string name;
        int32 window = 0;
        std::vector<float> values;
    };
    struct Window {
        std::string id;
        size_t fields = 0;         // with samples
        std::vector<double> times; // of its rows, when they have times
        int64 row = -1;            // the last row that added a time
        size_t message = 0;        // its place among the messages, while they are made
    };
    static constexpr size_t kNoMessage = size_t(-1);

    // A message with only its id, and room for the settings.
    static size_t EmptyBytes(const std::string& id);

    const std::string fId;
    const size_t fMaxBytes;
    std::vector<Field> fFields;   // by probe
    std::vector<Window> fWindows; // by window
    size_t fCount = 0;
    size_t fBytes = 0;
    bool fTimed = false; // a row with a time is being added
    double fRowTime = 0;
    int64 fRow = 0;
};

} // namespace tools::feed

#endif
