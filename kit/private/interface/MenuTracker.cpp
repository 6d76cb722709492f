/*
 * Keeps the chosen index until the menu closes and fulfils the promise at most once, or sends the
 * matching delivery as soon as the choice arrives.
 */
#include "kit/private/interface/MenuTracker.h"

#include "kit/private/interface/WindowCodes.h"

namespace kit {

MenuTracker::MenuTracker(std::shared_ptr<std::promise<int32>> result)
    : BLooper("menu tracker"), fResult(std::move(result))
{
}

MenuTracker::MenuTracker(std::vector<Delivery> deliveries)
    : BLooper("menu tracker"), fDeliveries(std::move(deliveries))
{
}

MenuTracker::~MenuTracker()
{
    // Covers a tracker that ends before the menu reports its closing; a waiter then gets the
    // choice so far, or -1.
    Report();
}

void MenuTracker::Report()
{
    // Closing and destruction both lead here, and a second set_value would throw.
    if (fReported)
        return;
    fReported = true;
    if (fResult != nullptr)
        fResult->set_value(fChosen);
}

void MenuTracker::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgMenuChosen:
        // With a promise, fDeliveries is empty: the index is stored by FindInt32 and nothing is
        // sent.
        if (message->FindInt32("index", &fChosen) == B_OK && fChosen >= 0 &&
            size_t(fChosen) < fDeliveries.size()) {
            const Delivery& delivery = fDeliveries[size_t(fChosen)];
            if (delivery.message != nullptr)
                delivery.target.SendMessage(delivery.message.get(), bigtime_t(0));
        }
        break;
    case kMsgMenuClosed:
        Report();
        if (fResult == nullptr)
            Quit();
        break;
    default:
        BLooper::MessageReceived(message);
    }
}

} // namespace kit
