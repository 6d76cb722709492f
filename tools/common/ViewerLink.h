// The connection to the viewer of a client program that runs on while
// viewers come and go: 'stat' messages of statistics groups go to the viewer
// that runs now; while none does they are dropped, and the link says once
// that the viewer has gone and once that one runs again. A new viewer knows
// none of the windows, so each window's first message to it carries the
// pulse rate, when one is given.
#ifndef ZENTREL_TOOLS_VIEWER_LINK_H
#define ZENTREL_TOOLS_VIEWER_LINK_H

#include "Notes.h"
#include "StatGroup.h"
#include "ViewerConnection.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tools {

class ViewerLink {
public:
    ViewerLink(std::string signature, Writer notes, std::optional<float> pulseRate = std::nullopt);

    // True when a viewer takes messages now (connecting if need be); says
    // nothing.
    bool Connect();
    // True when the viewer took every group.
    bool Send(const std::vector<StatGroup>& groups);
    // Writes out what was sent and lets the viewer go.
    void Close() { fViewer.Close(); }

    // Windows remembered as announced; past this many, all are forgotten
    // and announced again, so that ids that keep changing cost no memory.
    static constexpr size_t kMaxAnnounced = 65536;

private:
    bool SendAll(const std::vector<StatGroup>& groups);

    ViewerConnection fViewer;
    Writer fNotes;
    std::optional<float> fPulseRate;
    bool fGone = false;
    std::unordered_set<std::string> fAnnounced; // windows the viewer has had a message for
};

} // namespace tools

#endif
