// What a whole process uses, read from /proc: its CPU time and its resident
// memory.
#ifndef ZENTREL_BENCH_PROCESS_USE_H
#define ZENTREL_BENCH_PROCESS_USE_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// CPU time of every thread, living or ended, in seconds, from the user and
// system clock ticks of /proc/<pid>/stat; 0 when it cannot be read.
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

// Resident kilobytes, from /proc/<pid>/status; 0 when it cannot be read.
inline long ResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string key; status >> key;) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

#endif
