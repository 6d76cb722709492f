/*
 * Sends window updates over one viewer connection; fGone carries its state between calls, so that
 * only a change gives a notice.
 */
#include "ViewerLink.h"

#include <Message.h>

namespace tools::scrape {

ViewerLink::ViewerLink(std::string signature) : fViewer(std::move(signature)) {}

bool ViewerLink::Connect()
{
    return fViewer.Connect();
}

void ViewerLink::Send(const std::vector<StatGroup>& updates, std::vector<std::string>* notices)
{
    // Connecting happens outside the loop, so an empty batch can also notice that the viewer went
    // or came back.
    bool sent = Connect();
    for (const StatGroup& update : updates) {
        if (!sent)
            break;
        BMessage message = update.Message();
        sent = fViewer.Send(&message);
    }
    if (!sent) {
        if (!fGone)
            notices->push_back("the viewer has gone; showing again once it is back");
        fGone = true;
    } else if (fGone) {
        notices->push_back("the viewer is back");
        fGone = false;
    }
}

} // namespace tools::scrape
