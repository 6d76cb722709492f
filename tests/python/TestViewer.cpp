// The viewer for the Python client's end-to-end tests: a ZentrelApp on the
// headless display, in this process, listening in the runtime directory its
// environment names. Once listening it prints "listening <socket path>";
// then, for every "dump <file>" on standard input, it writes what every
// window holds to <file> and prints "dumped". "quit" or the end of input
// ends it. A dump has one line per window and one per probe:
//
//   window <TAB> title <TAB> left,top <TAB> pulse rate
//   probe <TAB> name <TAB> count <TAB> checksum <TAB> values
//
// The checksum is h = h * 1099511628211 + bits (mod 2^64, from h = 0) over
// the float bits of every sample in order, in 16 hex digits; the values
// (%.9g, comma-separated) are listed for 32 samples or fewer.
#include "PrivateState.h"
#include "ZentrelApp.h"
#include "ZentrelWin.h"

#include "kit/private/transport/RuntimeDirectory.h"

#include <AppDefs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

const int32 kListedValues = 32;
const uint64 kPrime = 1099511628211ull;

std::string ProbeLine(const Probe& probe)
{
    ProbeInspector in(probe);
    uint64 checksum = 0;
    std::string values;
    for (int32 i = 0; i < in.Count(); i++) {
        const float value = in.Value(i);
        uint32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        checksum = checksum * kPrime + bits;
        if (in.Count() <= kListedValues) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%.9g", i > 0 ? "," : "", double(value));
            values += text;
        }
    }
    char line[128];
    std::snprintf(line, sizeof line, "\t%d\t%016llx\t", int(in.Count()),
                  static_cast<unsigned long long>(checksum));
    return std::string("probe\t") + probe.Name() + line + values + "\n";
}

std::string WindowLines(ZentrelWin* window)
{
    window->Lock();
    const BPoint where = window->Frame().LeftTop();
    char line[128];
    std::snprintf(line, sizeof line, "\t%g,%g\t%lld\n", double(where.x), double(where.y),
                  static_cast<long long>(window->PulseRate()));
    std::string text = std::string("window\t") + window->Title() + line;
    if (BView* graph = window->FindView("graph_view")) {
        for (int32 c = 0; c < graph->CountChildren(); c++) {
            if (auto* probe = dynamic_cast<Probe*>(graph->ChildAt(c)))
                text += ProbeLine(*probe);
        }
    }
    window->Unlock();
    return text;
}

// Written beside the file and renamed, so that a reader never sees half.
bool Dump(ZentrelApp& app, const std::string& path)
{
    std::string text;
    app.Lock();
    ZentrelAppInspector in(app);
    for (int32 i = 0; i < in.CountWindows(); i++)
        text += WindowLines(in.WindowAt(i));
    app.Unlock();
    const std::string partial = path + ".partial";
    std::ofstream(partial) << text;
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

} // namespace

int main()
{
    setenv("KIT_DISPLAY", "headless", 1);
    std::string socketPath, lockPath, reason;
    auto* app = new ZentrelApp();
    if (app->InitCheck() != B_OK ||
        kit::RuntimeDirectory::PathsFor(kZentrelSignature, false, &socketPath, &lockPath,
                                        &reason) != B_OK) {
        std::fprintf(stderr, "test viewer: cannot listen: %s\n", reason.c_str());
        return 1;
    }
    std::thread runner([app] { app->Run(); });
    std::cout << "listening " << socketPath << std::endl;
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        if (line.rfind("dump ", 0) == 0)
            std::cout << (Dump(*app, line.substr(5)) ? "dumped" : "dump failed") << std::endl;
        else
            std::cout << "unknown command" << std::endl;
    }
    app->PostMessage(B_QUIT_REQUESTED);
    runner.join();
    delete app;
    return 0;
}
