// The viewer's message codes: the 'stat' message that clients send, and the
// four display-mode commands of a probe's mode menu. A probe stores the mode
// command it last received as its display mode.
#ifndef ZENTREL_MESSAGE_CODES_H
#define ZENTREL_MESSAGE_CODES_H

#include "StatProtocol.h"

#include <SupportDefs.h>

enum : uint32 {
    STAT_MSG = stat_protocol::kStatCode, // one batch of named samples from one client
    MODE_OFF = 'm_of',                   // no trace
    MODE_SCROLL = 'm_sc',                // the most recent samples; every new probe starts here
    MODE_ALL = 'm_al',                   // the whole history spread over the graph's width
    MODE_AVERAGE = 'm_av',               // a running mean over the history

    // Within the application: a window has ended (WindowIndex holds which).
    WINDOW_GONE = 'zwgn',
    // To a window: the column moves it to "where" (a point).
    COLUMN_MOVE = 'zcmv',
    // To a window: it leaves the column (a drag moved it).
    COLUMN_LEAVE = 'zclv',
    // Within the application: the windows above "window" (a pointer) in
    // the column go back on top of it, in their order.
    RESTACK_ABOVE = 'zrsk',
    // From a window to the application: the user changed a setting the
    // viewer remembers (see SettingChange).
    REMEMBER_SETTING = 'zrem',
    // Within the application: window settings wait to be taken; and the
    // time has come to write those that changed.
    SETTINGS_REPORTED = 'zsrp',
    SETTINGS_WRITE = 'zswr',
};

// Whether `what` is one of the four display-mode commands.
inline bool IsModeCode(uint32 what)
{
    return what == MODE_OFF || what == MODE_SCROLL || what == MODE_ALL || what == MODE_AVERAGE;
}

#endif
