// CPU time of a whole process (every thread, living or ended) in seconds,
// from the user and system clock ticks of /proc/<pid>/stat; 0 when it cannot
// be read.
#ifndef ZENTREL_BENCH_CPU_SECONDS_H
#define ZENTREL_BENCH_CPU_SECONDS_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

inline double CpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long long user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; number++) {
        if (number == 14)
            user = std::atoll(field.c_str());
        if (number == 15)
            system = std::atoll(field.c_str());
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

#endif
