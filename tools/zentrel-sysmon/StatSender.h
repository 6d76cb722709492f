// Sends groups of statistics as 'stat' messages to the viewer, connecting
// again whenever the viewer was not there or has gone.
#ifndef ZENTREL_SYSMON_STAT_SENDER_H
#define ZENTREL_SYSMON_STAT_SENDER_H

#include "StatGroup.h"
#include "ViewerConnection.h"

#include <string>
#include <vector>

namespace tools::sysmon {

class StatSender {
public:
    explicit StatSender(std::string signature);

    // True when every group was handed to the viewer; false when no viewer
    // runs (the next call tries again).
    bool Send(const std::vector<StatGroup>& groups);

private:
    ViewerConnection fViewer;
};

} // namespace tools::sysmon

#endif
