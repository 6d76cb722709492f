#include "GraphView.h"
#include "SettingsFile.h"
#include "ViewerCommandLine.h"
#include "ZentrelApp.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ViewerCommandLine commandLine;
    if (commandLine.Parse(std::vector<std::string>(argv + 1, argv + argc)) != B_OK) {
        std::fprintf(stderr, "zentrel: %s (see --help)\n", commandLine.Error().c_str());
        return 1;
    }
    if (commandLine.WantsHelp()) {
        std::fputs(ViewerCommandLine::Usage(), stdout);
        return 0;
    }
    if (commandLine.WantsVersion()) {
        std::printf("zentrel %s\n", ZENTREL_VERSION);
        return 0;
    }
    commandLine.Apply();
    ZentrelApp::MaxWindows = commandLine.MaxWindows();
    GraphView::MaxProbes = commandLine.MaxProbes();

    // A second launch finds the first and ends, as a normal stop does, with
    // 0; an application that cannot receive messages has failed.
    ZentrelApp* app = new ZentrelApp();
    const status_t init = app->InitCheck();
    // Only the instance that runs reads and writes the settings.
    if (init == B_OK) {
        app->KeepSettings(SettingsFile::PathFor(getenv("XDG_CONFIG_HOME"), getenv("HOME")),
                          commandLine.Forget());
    }
    app->Run();
    delete app;
    return init == B_OK || init == B_ALREADY_RUNNING ? 0 : 1;
}
