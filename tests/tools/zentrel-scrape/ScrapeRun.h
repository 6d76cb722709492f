// zentrel-scrape started by a test, its standard error kept in a file.
#ifndef ZENTREL_TESTS_SCRAPE_RUN_H
#define ZENTREL_TESTS_SCRAPE_RUN_H

#include "ChildProcess.h"
#include "ReadFile.h"
#include "WaitFor.h"

#include <string>
#include <vector>

class ScrapeRun {
public:
    ScrapeRun(const std::string& folder, const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {})
        : fLog(folder + "/scrape.log")
    {
        fStarted = fProcess.Start(ZENTREL_SCRAPE_PROGRAM, args, environment, fLog);
    }

    bool Started() const { return fStarted; }
    std::string Log() const { return ReadFile(fLog); }
    // Waits until standard error holds `text`.
    bool Says(const std::string& text) const
    {
        return WaitFor([&] { return Log().find(text) != std::string::npos; });
    }
    bool Running() const { return fProcess.Signal(0); }
    std::optional<int> Stop() { return fProcess.Stop(); }
    std::optional<int> Wait() { return fProcess.Wait(); }

private:
    std::string fLog;
    ChildProcess fProcess;
    bool fStarted = false;
};

#endif
