// SettingsKeeper: the application's remembered windows (SettingsStore),
// read from their file at the start and written back, whole, at most once a
// second and at the end. Windows report what the user changed as
// REMEMBER_SETTING messages (SettingChange) from their own threads; the
// reports wait in an inbox that never drops one (a full queue cannot lose a
// change) and are taken on the application's thread, which alone touches
// the store and the file. The path of a 'stat' message does no file work:
// a window that opens for a remembered id takes what the store holds.
#ifndef ZENTREL_SETTINGS_KEEPER_H
#define ZENTREL_SETTINGS_KEEPER_H

#include "SettingsStore.h"

#include <Message.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BLooper;
class BMessageRunner;

class SettingsKeeper {
public:
    // `owner`: the looper whose thread takes the reports and writes the file.
    explicit SettingsKeeper(BLooper* owner);
    // Writes what is pending.
    ~SettingsKeeper();

    // Keeps the settings in the file at `path` from now on, starting with
    // what it holds unless `forget`. A broken file is reported once on
    // standard error and what is sound in it is used; an empty path
    // remembers nothing (said once).
    void Start(const std::string& path, bool forget);
    // For a window that opens for `id`: what is remembered of it, or null.
    // The id counts as seen. The pointer holds until the next change.
    const RememberedWindow* Opened(const std::string& id);

    // Any thread: a window's REMEMBER_SETTING report.
    void Report(const BMessage& change);
    // Whether reports wait to be taken; cheap, for every message.
    bool HasReports() const { return has_reports.load(std::memory_order_acquire); }
    // The owner's thread: takes the reports into the store.
    void TakeReports();
    // The owner's thread, on SETTINGS_WRITE: writes what changed.
    void WriteDue();

    // How long changes gather before they are written.
    static constexpr bigtime_t kWriteDelay = 1000000;

private:
    void Take(const BMessage& change);
    void Changed();
    void Write();

    BLooper* owner;
    std::string path; // empty: nothing is kept
    SettingsStore store;
    bool dirty = false;
    bool failed = false; // the last write failed, and was reported
    bigtime_t written_at = 0;
    // Sends SETTINGS_WRITE each second while changes wait; one message
    // that finds the owner's queue full is made up for by the next.
    std::unique_ptr<BMessageRunner> timer;

    std::mutex inbox_lock;
    std::vector<BMessage> inbox;
    std::atomic<bool> has_reports{false};
};

#endif
