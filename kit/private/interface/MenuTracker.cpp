#include "kit/private/interface/MenuTracker.h"

#include "kit/private/interface/WindowCodes.h"

#include <Message.h>

namespace kit {

MenuTracker::MenuTracker() : BLooper("menu tracker"), fResult(fClosed.get_future()) {}

void MenuTracker::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgMenuChosen:
        message->FindInt32("index", &fChosen);
        break;
    case kMsgMenuClosed:
        if (!fDone)
            fClosed.set_value(fChosen);
        fDone = true;
        break;
    default:
        BLooper::MessageReceived(message);
    }
}

int32 MenuTracker::Wait(MenuTracker* tracker)
{
    const int32 chosen = tracker->fResult.get();
    tracker->Lock();
    tracker->Quit();
    return chosen;
}

} // namespace kit
