// The real zentrel program on a private Xvfb with the SDL display, fed by
// zentrel-send and checked from the X server alone: the fixture of the
// end-to-end tests of the viewer.
#ifndef ZENTREL_TESTS_VIEWER_ON_XVFB_H
#define ZENTREL_TESTS_VIEWER_ON_XVFB_H

#include "ChildProcess.h"
#include "Screenshot.h"
#include "TemporaryDirectory.h"
#include "WaitFor.h"
#include "XWindowReader.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

class ViewerOnXvfb : public ::testing::Test {
protected:
    // `viewer` is the viewer's command line and `environment` what its
    // environment adds to the fixture's.
    explicit ViewerOnXvfb(int width = 1024, int height = 768, std::vector<std::string> viewer = {},
                          std::vector<std::string> environment = {})
        : fScreenWidth(width), fScreenHeight(height), fViewerArgs(std::move(viewer)),
          fViewerEnvironment(std::move(environment))
    {
    }

    void SetUp() override
    {
        if (!XvfbServer::Available())
            GTEST_SKIP() << "Xvfb is not installed (./dev installs the xvfb package)";
        ASSERT_TRUE(fServer.Start(fScreenWidth, fScreenHeight, 24)) << fServer.Error();
        ASSERT_FALSE(fRuntime.empty());
        std::filesystem::create_directory(Documents());
        fEnvironment = {"DISPLAY=" + fServer.Name(), "KIT_DISPLAY=sdl",
                        "KIT_RUNTIME_DIR=" + fRuntime.string(),
                        "WAYLAND_DISPLAY=", "XDG_DOCUMENTS_DIR=" + Documents().string(), "TZ=UTC",
                        // What a test's drags and choices leave behind is its own.
                        "XDG_CONFIG_HOME=" + (fRuntime / "config").string(),
                        // The viewer is stopped by a signal; its leaks are not this test's.
                        "ASAN_OPTIONS=detect_leaks=0",
                        // Drawn at scale 1, whatever the desktop the tests run from asks.
                        "GDK_SCALE=", "KIT_SCALE="};
        fX = std::make_unique<XWindowReader>(fServer.Name());
        ASSERT_TRUE(fX->IsOpen());
        fFocusHolder = fX->GrabFocusWithOwnWindow();
        // The first of two settings of a variable is the one that counts.
        std::vector<std::string> environment = fViewerEnvironment;
        environment.insert(environment.end(), fEnvironment.begin(), fEnvironment.end());
        ASSERT_TRUE(fViewer.Start(ZENTREL_PROGRAM, fViewerArgs, environment,
                                  (fRuntime / "zentrel.log").string()));
    }

    void TearDown() override { fViewer.Stop(); }

    // Where the viewer saves files.
    std::filesystem::path Documents() const { return fRuntime / "documents"; }

    // zentrel-send, tried again while the viewer is still starting up.
    void Send(const std::vector<std::string>& fields)
    {
        EXPECT_TRUE(WaitFor([&] {
            return ChildProcess::Run(ZENTREL_SEND_PROGRAM, fields, fEnvironment) ==
                   std::optional<int>(0);
        })) << "zentrel-send "
            << fields[0] << " never got through";
    }

    XWindowInfo WaitForWindow(const std::string& id, int height)
    {
        std::optional<XWindowInfo> window;
        EXPECT_TRUE(WaitFor([&] {
            window = fX->FindMapped(id);
            return window.has_value() && window->height == height;
        })) << id
            << ": " << (window ? std::to_string(window->height) : "no window");
        return window.value_or(XWindowInfo{});
    }

    // A screenshot once `condition` holds for it; the last one either way.
    template <typename Condition> Screenshot ShotWhen(Condition condition)
    {
        Screenshot shot;
        EXPECT_TRUE(WaitFor([&] {
            shot = fX->Capture();
            return condition(shot);
        }));
        return shot;
    }

    void Save(const Screenshot& shot, const std::string& name)
    {
        const std::string path = std::string(ZENTREL_ARTEFACT_DIR) + "/" + name;
        EXPECT_TRUE(shot.SavePng(path)) << path;
    }

    // Saves into the build folder, and into docs/ as `picture` too when
    // ZENTREL_DOCS_PICTURES is set: how the documentation's pictures are made.
    void SaveForDocs(const Screenshot& shot, const std::string& name, const std::string& picture)
    {
        Save(shot, name);
        if (std::getenv("ZENTREL_DOCS_PICTURES") == nullptr)
            return;
        const std::string path = std::string(ZENTREL_DOCS_DIR) + "/" + picture;
        EXPECT_TRUE(shot.SavePng(path)) << path;
    }

    // Runs xdotool against the server (false, with a message, without it).
    bool Xdotool(const std::vector<std::string>& args)
    {
        static const char* const kXdotool = "/usr/bin/xdotool";
        if (access(kXdotool, X_OK) != 0) {
            ADD_FAILURE() << "xdotool is not installed (./dev installs the xdotool package)";
            return false;
        }
        return ChildProcess::Run(kXdotool, args, {"DISPLAY=" + fServer.Name()}) ==
               std::optional<int>(0);
    }

    const int fScreenWidth;
    const int fScreenHeight;
    const std::vector<std::string> fViewerArgs;
    const std::vector<std::string> fViewerEnvironment;
    XvfbServer fServer;
    TemporaryDirectory fTemporary{"zentrel-e2e"};
    const std::filesystem::path fRuntime = fTemporary.Path();
    std::vector<std::string> fEnvironment;
    std::unique_ptr<XWindowReader> fX;
    unsigned long fFocusHolder = 0;
    ChildProcess fViewer;
};

#endif
