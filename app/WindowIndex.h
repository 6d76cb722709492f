// WindowIndex: the application's windows by id, kept beside its registry
// list so that a message finds its window without touching any other, and
// the windows that have ended since the application last looked.
//
// Find, Add and Forget are for the application's thread only. Ended may be
// called on any thread (a window calls it as it is destroyed on its own) and
// never blocks on anything but a short critical section, so the notice of
// an ended window cannot be lost, however busy the application is.
#ifndef ZENTREL_WINDOW_INDEX_H
#define ZENTREL_WINDOW_INDEX_H

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ZentrelWin;

class WindowIndex {
public:
    // The window registered under `id`, or null. The last one found is
    // kept aside: a client's messages mostly come in runs.
    ZentrelWin* Find(std::string_view id);
    void Add(const std::string& id, ZentrelWin* window);
    // Drops `window` if it is the one registered under `id`.
    bool Forget(const std::string& id, const ZentrelWin* window);

    // Notes that the window registered under `id` has ended.
    void Ended(const std::string& id, const ZentrelWin* window);
    // The windows noted as ended since the last call, oldest first.
    std::vector<std::pair<std::string, const ZentrelWin*>> TakeEnded();

private:
    std::unordered_map<std::string, ZentrelWin*> by_id;
    std::string last_id;
    ZentrelWin* last = nullptr; // registered under last_id
    std::mutex ended_lock;
    std::atomic<bool> any_ended{false}; // ended is not empty
    std::vector<std::pair<std::string, const ZentrelWin*>> ended;
};

#endif
