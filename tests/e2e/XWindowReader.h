// Looks at an X server from outside the application under test: its
// top-level windows, their properties, the keyboard focus and the screen's
// pixels; and drives the pointer through XTest. One thread only.
#ifndef ZENTREL_TESTS_X_WINDOW_READER_H
#define ZENTREL_TESTS_X_WINDOW_READER_H

#include "Screenshot.h"

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

struct XWindowInfo {
    unsigned long id = 0;
    std::string name;
    int x = 0; // left-top corner in screen coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    bool overrideRedirect = false;
};

class XWindowReader {
public:
    explicit XWindowReader(const std::string& display);
    ~XWindowReader();
    XWindowReader(const XWindowReader&) = delete;
    XWindowReader& operator=(const XWindowReader&) = delete;

    bool IsOpen() const { return fDisplay != nullptr; }

    // The mapped children of the root window, bottom to top.
    std::vector<XWindowInfo> MappedWindows() const;
    std::optional<XWindowInfo> FindMapped(const std::string& name) const;

    // The atoms of an ATOM-typed property, by name (_NET_WM_STATE, WM_PROTOCOLS...).
    std::vector<std::string> Atoms(unsigned long window, const char* property) const;
    // The values of a 32-bit property (_NET_WM_ICON, _MOTIF_WM_HINTS...).
    std::vector<long> Cardinals(unsigned long window, const char* property) const;
    // The WM_HINTS input field, when the hints say anything about input.
    std::optional<bool> WmInputHint(unsigned long window) const;
    // Whether WM_NORMAL_HINTS pin the window to its current size.
    bool HasFixedSize(unsigned long window) const;

    unsigned long Focus() const;
    // A small mapped window of the test's own that holds the keyboard focus.
    unsigned long GrabFocusWithOwnWindow();

    void MovePointer(int x, int y);
    // Presses and releases a button (1 primary, 3 secondary, 4 to 7 the
    // wheel's up, down, left and right) at a screen point.
    void Click(int x, int y, int button = 1);
    // Presses or releases a key by its keysym name ("Shift_L", ...).
    void Key(const char* keysym, bool down);
    // What a window manager sends when the user closes a window.
    void SendDeleteWindow(unsigned long window);

    Screenshot Capture() const;

private:
    XWindowInfo Describe(unsigned long window) const;
    std::string Name(unsigned long window) const;

    _XDisplay* fDisplay = nullptr;
    unsigned long fOwnWindow = 0;
};

#endif
