// The probes that a feed has named so far, numbered in order of first
// appearance, with the float field that carries each in a 'stat' message.
//
// A name that the message itself uses ("id", "pulse_rate",
// "window_position", "sample_time") gets a '_' appended, so that vmstat's "id" column stays
// a probe, and more when another name has that field already, so that no two
// probes share a field; a name that no field can carry (a NUL byte inside, or longer than
// the wire format allows) gets no probe.
//
// Probes belong to windows: window 0 is the feed's own; with
// --window-per-key each key has one (see SampleBatch for their ids), in
// which names and fields are its own. A window takes at most so many names
// as the viewer shows probes; later new names get no probe.
#ifndef ZENTREL_FEED_PROBE_TABLE_H
#define ZENTREL_FEED_PROBE_TABLE_H

#include "StringMap.h"

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tools::feed {

class ProbeTable {
public:
    static constexpr int32 kNoProbe = -1;
    // The viewer's own cap.
    static constexpr int32 kDefaultMaxProbes = 512;

    explicit ProbeTable(int32 maxPerWindow = kDefaultMaxProbes) : fMaxPerWindow(maxPerWindow) {}

    // The number of the probe named `name` in the feed's own window, or in
    // the window of `key`, added when it is new; kNoProbe when no field can
    // carry the name, or the window has all the probes it may.
    int32 Find(std::string_view name) { return Find({}, name); }
    int32 Find(std::string_view key, std::string_view name);

    int32 Count() const { return int32(fFields.size()); }
    // The field name of a probe.
    const std::string& FieldName(int32 probe) const { return fFields[size_t(probe)]; }
    int32 WindowOf(int32 probe) const { return fWindows[size_t(probe)]; }
    // The key of a window ("" for the feed's own).
    const std::string& WindowKey(int32 window) const { return fKeys[size_t(window)]; }

private:
    int32 WindowFor(std::string_view key);
    bool Full(std::string_view key) const;

    // Names and fields of windows other than the feed's own are held as
    // "<key>\0<name>": no name holds a NUL.
    int32 fMaxPerWindow;
    StringMap<int32> fByName;
    std::vector<std::string> fFields;
    std::vector<int32> fWindows; // by probe
    std::unordered_set<std::string> fTakenFields;
    StringMap<int32> fWindowByKey;
    std::vector<std::string> fKeys{""};
    std::vector<int32> fProbesIn{0}; // by window
};

} // namespace tools::feed

#endif
