/*
 * Send lets SendAll do the work and turns its outcome into state and notes: fGone holds the last
 * outcome, so a note is written only when it changes.
 */
#include "ViewerLink.h"

#include <Message.h>

namespace tools {

ViewerLink::ViewerLink(std::string signature, Writer notes, std::optional<float> pulseRate)
    : fViewer(std::move(signature)), fNotes(std::move(notes)), fPulseRate(pulseRate)
{
}

bool ViewerLink::Connect()
{
    return fViewer.Connect();
}

bool ViewerLink::Send(const std::vector<StatGroup>& groups)
{
    if (SendAll(groups)) {
        if (fGone)
            fNotes("a viewer runs again; sending to it");
        fGone = false;
        return true;
    }
    fViewer.Close();
    // Forgotten along with the connection, so that each window is announced again.
    fAnnounced.clear();
    if (!fGone)
        fNotes("the viewer has gone; sending again once one runs");
    fGone = true;
    return false;
}

bool ViewerLink::SendAll(const std::vector<StatGroup>& groups)
{
    if (!fViewer.Connect())
        return false;
    for (const StatGroup& group : groups) {
        if (fAnnounced.size() >= kMaxAnnounced)
            fAnnounced.clear();
        // Without a rate nothing is remembered; otherwise the insert succeeds only for an id not
        // yet in the set.
        const bool first = fPulseRate.has_value() && fAnnounced.insert(group.id).second;
        BMessage message = group.Message(first ? fPulseRate : std::nullopt);
        // Groups before this one have already gone out and are not taken back.
        if (!fViewer.Send(&message))
            return false;
    }
    return true;
}

} // namespace tools
