/*
 * Gathers changes to remembered windows and writes them to one file in batches. Report puts a
 * change in the inbox from whatever thread it is called on, and TakeReports moves the inbox into
 * the store on the owner's thread. A change to the store goes through Changed, which starts the
 * timer whose message leads to WriteDue and Write. Start has to come first, because an empty path
 * turns the rest into no-ops.
 */
#include "SettingsKeeper.h"

#include "MessageCodes.h"
#include "SettingChange.h"
#include "SettingsFile.h"
#include "StatProtocol.h"

#include <Looper.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <Point.h>

#include <cstdio>

SettingsKeeper::SettingsKeeper(BLooper* looper) : owner(looper) {}

SettingsKeeper::~SettingsKeeper()
{
    // The order matters: the timer stops first, then reports still in the inbox reach the store,
    // so that the last write includes them.
    timer.reset();
    TakeReports();
    Write();
}

void SettingsKeeper::Start(const std::string& file, bool forget)
{
    path = file;
    if (path.empty()) {
        fprintf(stderr, "zentrel: window settings are not remembered: neither $XDG_CONFIG_HOME "
                        "nor $HOME is an absolute path\n");
        return;
    }
    // The path is already set here, so later changes are still saved, and the first save replaces
    // what the old file held.
    if (forget)
        return;
    SettingsFile::Contents contents;
    std::string problem;
    if (!SettingsFile::Read(path, &contents, &problem)) {
        fprintf(stderr, "zentrel: %s: %s; window settings start afresh\n", path.c_str(),
                problem.c_str());
    } else if (contents.ignored > 0) {
        fprintf(stderr, "zentrel: %s: %d line%s ignored (%s)\n", path.c_str(),
                int(contents.ignored), contents.ignored == 1 ? "" : "s", contents.problem.c_str());
    }
    store.Load(contents.windows);
}

const RememberedWindow* SettingsKeeper::Opened(const std::string& id)
{
    if (path.empty())
        return nullptr;
    // Touch can alter the store by itself, so merely opening a window may lead to a write.
    if (store.Touch(id))
        Changed();
    return store.Find(id);
}

void SettingsKeeper::Report(const BMessage& change)
{
    {
        std::lock_guard<std::mutex> guard(inbox_lock);
        inbox.push_back(change);
    }
    // Only a prompt: when the queue is full, the owner finds the reports
    // with its next message (HasReports).
    if (!has_reports.exchange(true, std::memory_order_acq_rel))
        owner->PostMessage(SETTINGS_REPORTED);
}

void SettingsKeeper::TakeReports()
{
    std::vector<BMessage> reports;
    {
        std::lock_guard<std::mutex> guard(inbox_lock);
        // Cleared under the lock that guards the swap: a report pushed after this finds the flag
        // false and prompts the owner again.
        has_reports.store(false, std::memory_order_release);
        reports.swap(inbox);
    }
    if (path.empty())
        return;
    for (const BMessage& change : reports)
        Take(change);
}

void SettingsKeeper::Take(const BMessage& change)
{
    const char* id = change.FindString(stat_protocol::kIdField);
    const char* probe = change.FindString(SettingChange::kProbeField);
    BPoint where;
    int32 value = 0;
    if (id == nullptr)
        return;
    bool changed = false;
    // One report yields one change: a place is looked for first, then a scale, then a mode, which
    // also needs its probe.
    if (change.FindPoint(SettingChange::kWhereField, &where) == B_OK)
        changed = store.SetPlace(id, where.x, where.y);
    else if (change.FindInt32(SettingChange::kScaleField, &value) == B_OK)
        changed = store.SetScale(id, value);
    else if (probe != nullptr && change.FindInt32(SettingChange::kModeField, &value) == B_OK)
        changed = store.SetMode(id, probe, uint32(value));
    if (changed)
        Changed();
}

void SettingsKeeper::Changed()
{
    dirty = true;
    // A running timer is left alone, so changes at 0, 0.3 and 0.9 s share one write about a second
    // after the first.
    if (timer == nullptr) {
        BMessage write(SETTINGS_WRITE);
        timer = std::make_unique<BMessageRunner>(BMessenger(owner), &write, kWriteDelay);
    }
}

void SettingsKeeper::WriteDue()
{
    // A tick that waited in a busy queue may come soon after the last write:
    // the timer's next one is then early enough.
    if (system_time() - written_at < kWriteDelay && timer != nullptr)
        return;
    timer.reset();
    Write();
}

void SettingsKeeper::Write()
{
    if (!dirty || path.empty())
        return;
    dirty = false;
    written_at = system_time();
    std::string error;
    if (SettingsFile::Save(path, SettingsFile::Write(store.Windows()), &error)) {
        // A success rearms the message below, so a run of failed saves is reported once.
        failed = false;
    } else if (!failed) {
        failed = true;
        fprintf(stderr, "zentrel: window settings not saved: %s\n", error.c_str());
    }
}
