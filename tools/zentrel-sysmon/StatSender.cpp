/*
 * Connects before each batch and stops at the first group that fails, so earlier groups may
 * already have been handed over.
 */
#include "StatSender.h"

#include <Message.h>

namespace tools::sysmon {

StatSender::StatSender(std::string signature) : fViewer(std::move(signature)) {}

bool StatSender::Send(const std::vector<StatGroup>& groups)
{
    if (!fViewer.Connect())
        return false;
    for (const StatGroup& group : groups) {
        BMessage message = group.Message();
        if (!fViewer.Send(&message))
            return false;
    }
    return true;
}

} // namespace tools::sysmon
