// Network traffic from /proc/net/dev, every interface but the loopback.
#ifndef ZENTREL_SYSMON_NET_DEV_H
#define ZENTREL_SYSMON_NET_DEV_H

#include "Traffic.h"

#include <string>

namespace tools::sysmon {

class NetDev {
public:
    // Bytes received and sent per interface; lines that do not parse are
    // left out.
    static Traffic::Counters Parse(const std::string& procNetDev);
};

} // namespace tools::sysmon

#endif
