// The feeder in this process, sending to a looper that keeps every message:
// batches split at the message size limit, in order, the window settings on
// the first message only. The viewer in the fixture is the one that the
// feeder finds still running at the end.
#include "Feeder.h"
#include "AppFixture.h"
#include "ExitStatus.h"
#include "TemporaryDirectory.h"

#include <Looper.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <vector>

using namespace tools;
using namespace tools::feed;

namespace {

class RecordingLooper : public BLooper {
public:
    RecordingLooper() : BLooper("recording") {}
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back(*message);
    }
    std::mutex lock;
    std::vector<BMessage> messages;
};

using FeederBatches = AppFixture;

constexpr uint32 kDone = 'done';

TEST_F(FeederBatches, SplitAtTheSizeLimitInOrderSettingsFirst)
{
    constexpr size_t kLimit = 500;
    TemporaryDirectory files{"zentrel-feeder"};
    const std::string input = files.Path() + "/in";
    std::ofstream lines(input);
    for (int i = 0; i < 3000; i++)
        lines << i << " " << -i << "\n";
    lines.close();

    auto* looper = new RecordingLooper();
    looper->Run();
    FeedOptions options;
    options.id = "split";
    options.inputs = {input};
    options.window = {100000.0f, BPoint(5, 6)};
    Feeder feeder(options, std::make_unique<BMessenger>(nullptr, looper), nullptr, kLimit);
    EXPECT_EQ(feeder.Run(), kExitDone);

    // Every message was posted before Run returned; a last one shows when
    // the looper got through them.
    BMessenger(looper).SendMessage(kDone);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> guard(looper->lock);
        return !looper->messages.empty() && looper->messages.back().what == kDone;
    }));
    looper->Lock();
    looper->messages.pop_back();
    std::vector<float> first, second;
    EXPECT_GT(looper->messages.size(), 10u);
    for (size_t m = 0; m < looper->messages.size(); m++) {
        const BMessage& message = looper->messages[m];
        EXPECT_LE(size_t(message.FlattenedSize()), kLimit);
        EXPECT_STREQ(message.FindString("id"), "split");
        EXPECT_EQ(message.HasFloat("pulse_rate"), m == 0);
        EXPECT_EQ(message.HasPoint("window_position"), m == 0);
        float value;
        for (int32 i = 0; message.FindFloat("1", i, &value) == B_OK; i++)
            first.push_back(value);
        for (int32 i = 0; message.FindFloat("2", i, &value) == B_OK; i++)
            second.push_back(value);
    }
    std::vector<float> rising, falling;
    for (int i = 0; i < 3000; i++) {
        rising.push_back(float(i));
        falling.push_back(float(-i));
    }
    EXPECT_EQ(first, rising);
    EXPECT_EQ(second, falling);
    looper->Quit();
}

} // namespace
