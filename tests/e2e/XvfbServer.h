// A private X server for a test: Xvfb on a display number it picks itself.
#ifndef ZENTREL_TESTS_XVFB_SERVER_H
#define ZENTREL_TESTS_XVFB_SERVER_H

#include "ChildProcess.h"

#include <string>

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether an Xvfb program can be found on PATH.
    static bool Available();

    // Starts the server with one screen of the given size; false, with the
    // reason in Error(), when it does not come up.
    bool Start(int width, int height, int depth);
    void Stop();

    // ":N", the value for DISPLAY.
    const std::string& Name() const { return fName; }
    const std::string& Error() const { return fError; }

private:
    ChildProcess fServer;
    std::string fName;
    std::string fError;
};

#endif
