// A viewer in the benchmark's own process, on a private runtime directory,
// counting the 'stat' messages and the float samples it has handled.
#ifndef ZENTREL_BENCH_COUNTING_VIEWER_H
#define ZENTREL_BENCH_COUNTING_VIEWER_H

#include "MessageCodes.h"
#include "ZentrelApp.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

class CountingViewer {
public:
    CountingViewer() = default;
    CountingViewer(const CountingViewer&) = delete;
    CountingViewer& operator=(const CountingViewer&) = delete;
    ~CountingViewer() { Stop(); }

    // Runs the viewer and returns once it takes messages; false when no
    // runtime directory could be made.
    bool Start()
    {
        char dir[] = "/tmp/zentrel-bench-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return false;
        fDirectory = dir;
        setenv("KIT_RUNTIME_DIR", dir, 1);
        fApp = new App();
        fRunner = std::thread([this] { fApp->Run(); });
        while (!BMessenger(kZentrelSignature).IsValid())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    }

    // Waits until `messages` (or `samples`) have been handled in all.
    void WaitForMessages(int64 messages) const { WaitUntil(fApp->messages, messages); }
    void WaitForSamples(int64 samples) const { WaitUntil(fApp->samples, samples); }

    void Stop()
    {
        if (fApp == nullptr)
            return;
        fApp->PostMessage(B_QUIT_REQUESTED);
        fRunner.join();
        delete fApp;
        fApp = nullptr;
        std::filesystem::remove_all(fDirectory);
    }

private:
    class App : public ZentrelApp {
    public:
        void MessageReceived(BMessage* message) override
        {
            int64 floats = 0;
            char* name = nullptr;
            type_code type;
            int32 count = 0;
            for (int32 i = 0; message->GetInfo(B_FLOAT_TYPE, i, &name, &type, &count) == B_OK; i++)
                floats += count;
            ZentrelApp::MessageReceived(message);
            if (message->what != STAT_MSG)
                return;
            samples.fetch_add(floats, std::memory_order_release);
            messages.fetch_add(1, std::memory_order_release);
        }
        std::atomic<int64> messages{0};
        std::atomic<int64> samples{0};
    };

    static void WaitUntil(const std::atomic<int64>& count, int64 wanted)
    {
        while (count.load(std::memory_order_acquire) < wanted)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    std::string fDirectory;
    App* fApp = nullptr;
    std::thread fRunner;
};

#endif
