// The connection to the viewer: one 'stat' message per window update, and
// when the viewer has gone, a note once and a new connection as soon as a
// viewer runs again.
#ifndef ZENTREL_SCRAPE_VIEWER_LINK_H
#define ZENTREL_SCRAPE_VIEWER_LINK_H

#include "StatGroup.h"
#include "ViewerConnection.h"

#include <string>
#include <vector>

namespace tools::scrape {

class ViewerLink {
public:
    explicit ViewerLink(std::string signature);

    // True when a viewer takes messages now.
    bool Connect();
    // Updates that find no viewer are dropped; lines for standard error go
    // to `notices` when the viewer goes and when it is back.
    void Send(const std::vector<StatGroup>& updates, std::vector<std::string>* notices);

private:
    ViewerConnection fViewer;
    bool fGone = false;
};

} // namespace tools::scrape

#endif
