// The zentrel-statsd program as a test runs it: on a free loopback port that
// it learns from the daemon's "listening on" line, its output in a log file,
// and python3 scripts sending to it.
#ifndef ZENTREL_TESTS_STATSD_DAEMON_PROCESS_H
#define ZENTREL_TESTS_STATSD_DAEMON_PROCESS_H

#include "ChildProcess.h"
#include "ReadFile.h"
#include "TemporaryDirectory.h"
#include "WaitFor.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

class DaemonProcess {
public:
    static constexpr const char* kPython = "/usr/bin/python3";

    // True once the daemon listens; `args` come before --listen 127.0.0.1:0.
    bool Start(std::vector<std::string> args, const std::vector<std::string>& environment = {})
    {
        args.insert(args.end(), {"--listen", "127.0.0.1:0"});
        if (!fChild.Start(ZENTREL_STATSD_PROGRAM, args, environment, fLog))
            return false;
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+) \\(UDP and TCP\\)");
        return WaitFor([&] {
            const std::string text = Log();
            std::smatch found;
            if (!std::regex_search(text, found, listening))
                return false;
            fPort = found[1];
            return true;
        });
    }
    std::optional<int> Stop() { return fChild.Stop(); }
    // Sends `signal` and waits for the exit.
    std::optional<int> StopWith(int signal)
    {
        fChild.Signal(signal);
        return fChild.Wait();
    }

    // Runs a python3 script with the port and `args` as its arguments; its
    // exit status.
    std::optional<int> Python(const std::string& script,
                              const std::vector<std::string>& args = {}) const
    {
        std::vector<std::string> all{"-c", script, fPort};
        all.insert(all.end(), args.begin(), args.end());
        return ChildProcess::Run(kPython, all, {});
    }
    // Sends one UDP datagram.
    std::optional<int> SendUdp(const std::string& packet) const
    {
        return Python("import socket, sys\n"
                      "socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(\n"
                      "    sys.argv[2].encode(), ('127.0.0.1', int(sys.argv[1])))\n",
                      {packet});
    }

    const std::string& Port() const { return fPort; }
    pid_t Pid() const { return fChild.Pid(); }
    std::string Log() const { return ReadFile(fLog); }
    // How often `text` appears in the log.
    size_t LogCount(const std::string& text) const
    {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            count++;
        return count;
    }

private:
    TemporaryDirectory fDirectory{"zentrel-statsd"};
    const std::string fLog = fDirectory.Path() + "/log";
    ChildProcess fChild;
    std::string fPort;
};

#endif
