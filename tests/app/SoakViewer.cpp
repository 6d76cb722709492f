// The viewer for the soak test: the real application, which, when asked to
// quit, first reports on standard output what window "good" holds and the
// process's peak memory:
//   good count=N ordered=yes|no peak_kb=K
#include "PrivateState.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

class SoakViewer : public ZentrelApp {
public:
    // Only the window reported on is locked: the others may be busy. A
    // title is set once, before the window's thread starts.
    bool QuitRequested() override
    {
        ZentrelAppInspector in(*this);
        for (int32 i = 0; i < in.CountWindows(); i++) {
            ZentrelWin* window = in.WindowAt(i);
            if (std::strcmp(window->Title(), "good") == 0 && window->Lock()) {
                Report(window);
                window->Unlock();
            }
        }
        return ZentrelApp::QuitRequested();
    }

private:
    static void Report(ZentrelWin* window)
    {
        auto* probe = dynamic_cast<Probe*>(window->FindView("graph_view")->ChildAt(0));
        if (probe == nullptr)
            return;
        ProbeInspector samples(*probe);
        bool ordered = true;
        for (int32 i = 0; i < samples.Count(); i++)
            ordered = ordered && samples.Value(i) == float(i);
        std::printf("good count=%d ordered=%s peak_kb=%ld\n", int(samples.Count()),
                    ordered ? "yes" : "no", PeakKilobytes());
        std::fflush(stdout);
    }
};

} // namespace

int main()
{
    auto* app = new SoakViewer();
    app->Run();
    delete app;
    return 0;
}
