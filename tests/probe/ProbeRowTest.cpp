/*
 * Checks one probe's row as a user sees it: its place, its child views, its label texts and its
 * mode menu. Samples go in through AddValue(), and a direct call to Draw() brings the labels up to
 * date without a window. Modes go in through MessageReceived() or SetMode() and are read back
 * through ProbeInspector or the menu field. Probe keeps the next row's frame and a creation number
 * in static members, so the fixture resets both before each test.
 */
#include "MessageCodes.h"
#include "PrivateState.h"

#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class ProbeRow : public testing::Test {
protected:
    // Each Probe made moves these statics on. Without the reset, frames and colours would depend
    // on how many probes earlier tests had made.
    void SetUp() override
    {
        Probe::creation_number = 0;
        Probe::ProbeFrame = BRect(0, 0, 291, 20);
    }

    // A missing view, or one of another type, gives a text no test expects, so the comparison
    // fails instead of following a null pointer.
    static std::string Label(Probe& probe, const char* view)
    {
        auto* label = dynamic_cast<BStringView*>(probe.FindView(view));
        return label != nullptr ? label->Text() : "<no label>";
    }
};

// The constructor takes the current ProbeFrame and leaves it moved down for the next probe. A row
// covers 21 pixels, 0..20, and the next starts at 23, which leaves two pixels between them.
TEST_F(ProbeRow, RowsStack23Apart)
{
    Probe first("a", 16);
    EXPECT_EQ(first.Frame(), BRect(0, 0, 291, 20));
    EXPECT_EQ(Probe::ProbeFrame, BRect(0, 23, 291, 43));
    Probe second("b", 16);
    EXPECT_EQ(second.Frame(), BRect(0, 23, 291, 43));
    EXPECT_EQ(Probe::ProbeFrame, BRect(0, 46, 291, 66));
}

TEST_F(ProbeRow, ChildrenInOrderWithTheirFrames)
{
    Probe probe("load", 16);
    const std::pair<const char*, BRect> expected[] = {
        {"ColorView", BRect(6, 6, 14, 14)},    {"StringView", BRect(20, 3, 100, 17)},
        {"ValueView", BRect(103, 3, 148, 17)}, {"RangeView", BRect(151, 3, 216, 17)},
        {"Mode", BRect(219, 0, 284, 18)},
    };
    ASSERT_EQ(probe.CountChildren(), 5);
    for (int32 i = 0; i < 5; i++) {
        EXPECT_STREQ(probe.ChildAt(i)->Name(), expected[i].first);
        EXPECT_EQ(probe.ChildAt(i)->Frame(), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(Label(probe, "StringView"), "load");
    EXPECT_EQ(Label(probe, "ValueView"), "???");
    EXPECT_EQ(Label(probe, "RangeView"), "???"
                                         "-???");
}

// Each probe is gone before the next is made and the frame is reset each time, yet the colours go
// on: they follow the creation number, not the row or the number of live probes.
TEST_F(ProbeRow, ColoursFollowTheSequenceAcrossWindows)
{
    const rgb_color expected[] = {
        {2, 130, 128, 127}, {254, 35, 37, 127}, {254, 124, 126, 127},
        {4, 223, 218, 127}, {2, 134, 132, 127},
    };
    for (const rgb_color& colour : expected) {
        Probe::ProbeFrame = BRect(0, 0, 291, 20); // as a new window resets it
        Probe probe("p", 16);
        EXPECT_EQ(probe.Color(), colour);
        EXPECT_EQ(probe.FindView("ColorView")->ViewColor(), colour);
    }
}

// The first sample sets both ends and 3 lowers the minimum. The two samples of 4 lie inside 3..5,
// so they change the value label and leave the range label alone.
TEST_F(ProbeRow, ValueFollowsEverySampleRangeOnlyAWideningOne)
{
    Probe probe("p", 16);
    const std::tuple<float, const char*, const char*> steps[] = {
        {5, "5", "5|5"}, {3, "3", "3|5"}, {4, "4", "3|5"}, {4, "4", "3|5"}};
    for (auto [sample, value, range] : steps) {
        probe.AddValue(sample);
        probe.Draw(BRect());
        EXPECT_EQ(Label(probe, "ValueView"), value) << sample;
        EXPECT_EQ(Label(probe, "RangeView"), range) << sample;
    }
}

// Samples added between two draws are not lost to the range: 7 is never shown as a value, but it
// is still the upper end.
TEST_F(ProbeRow, OneDrawShowsTheLatestSample)
{
    Probe probe("p", 16);
    for (float sample : {5.0f, 7.0f, 6.0f})
        probe.AddValue(sample);
    probe.Draw(BRect());
    EXPECT_EQ(Label(probe, "ValueView"), "6");
    EXPECT_EQ(Label(probe, "RangeView"), "5|7");
}

TEST_F(ProbeRow, NumbersAreFormattedWithFiveSignificantDigits)
{
    // The number 1000000 needs seven digits, more than the five allowed, so it takes the exponent
    // form.
    for (auto [sample, text] :
         {std::pair{1000000.0f, "1e+06"}, {0.5f, "0.5"}, {0.1f, "0.1"}, {-2.25f, "-2.25"}}) {
        Probe probe("p", 16);
        probe.AddValue(sample);
        probe.Draw(BRect());
        EXPECT_EQ(Label(probe, "ValueView"), text);
    }
}

// The sign and the first significant digit of a number as "%.5g" shows it.
std::string Leading(const std::string& number)
{
    // Zeros are skipped, so "0.133" gives "1", and "-0.85" and "-850m" both give "-8". The letters
    // i and n let "inf" and "nan" count as having a leading digit.
    const size_t digit = number.find_first_of("123456789in");
    // A plain "0" has no such digit and stands for itself.
    if (digit == std::string::npos)
        return number.substr(0, 1);
    return (number[0] == '-' ? "-" : "") + number.substr(digit, 1);
}

// Each number of a range label (but one left out as "…") keeps its sign and
// its first significant digit.
void ExpectLeadingDigits(const std::string& range, std::vector<float> numbers)
{
    // The text must hold a bar. Without one, npos + 1 wraps round to 0 and both parts would be the
    // whole text.
    const size_t bar = range.find('|');
    const std::string parts[] = {range.substr(0, bar), range.substr(bar + 1)};
    for (int i = 0; i < 2; i++) {
        if (parts[i] == "\xe2\x80\xa6")
            continue;
        char exact[32];
        snprintf(exact, sizeof exact, "%.5g", double(numbers[size_t(i)]));
        EXPECT_EQ(Leading(parts[i]), Leading(exact)) << range;
    }
}

// Whatever the font, a label's text stays inside the label and keeps the
// number's sign and leading digit.
TEST_F(ProbeRow, WideNumbersStayInsideTheirLabels)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> cases = {
        {1678.93f, 2060.44f}, {-0.85f, -1e-9f},  {3.4e38f, -3.4e38f},       {-inf, inf, 5.0f},
        {123456.0f},          {0.13333f, 10.0f}, {-1234567.0f, 98765432.0f}};
    for (const std::vector<float>& samples : cases) {
        Probe probe("p", 16);
        for (float sample : samples)
            probe.AddValue(sample);
        probe.AddValue(std::numeric_limits<float>::quiet_NaN());
        probe.Draw(BRect());
        for (const char* name : {"ValueView", "RangeView"}) {
            auto* label = dynamic_cast<BStringView*>(probe.FindView(name));
            const std::string text = label->Text();
            // Width() is right minus left, so + 1 gives the pixel count and - 2 keeps two pixels
            // clear. RangeView, 151..216, has 66 pixels and allows a text of 64.
            EXPECT_LE(label->StringWidth(text.c_str()), label->Bounds().Width() + 1 - 2)
                << name << ": " << text;
        }
        const ProbeInspector in(probe);
        // The numbers come from the probe itself, so a case of a single sample is compared with
        // that sample at both ends.
        ExpectLeadingDigits(Label(probe, "RangeView"), {in.Min(), in.Max()});
    }
}

// There is no Draw() here: the name is already shortened when the constructor returns.
TEST_F(ProbeRow, LongNamesKeepBothEndsAndTwoPixelsClear)
{
    Probe probe("a_rather_long_probe_name_that_cannot_fit", 16);
    auto* label = dynamic_cast<BStringView*>(probe.FindView("StringView"));
    const std::string text = label->Text();
    EXPECT_EQ(text.substr(0, 3), "a_r");
    EXPECT_EQ(text.substr(text.size() - 3), "fit");
    EXPECT_NE(text.find("\xe2\x80\xa6"), std::string::npos);
    EXPECT_LE(label->StringWidth(text.c_str()), label->Bounds().Width() + 1 - 2);
    // Only the label's text is cut; the view keeps its full name.
    EXPECT_STREQ(probe.Name(), "a_rather_long_probe_name_that_cannot_fit");
}

TEST_F(ProbeRow, ModeCommandsSetTheModeAndNothingElseDoes)
{
    Probe probe("p", 16);
    ProbeInspector in(probe);
    EXPECT_EQ(in.Mode(), uint32(MODE_SCROLL));
    // Scroll is the starting mode, so it comes last: each command then makes a real change, and
    // the loop below starts from scroll again.
    for (uint32 code : {MODE_ALL, MODE_OFF, MODE_AVERAGE, MODE_SCROLL}) {
        BMessage command(code);
        probe.MessageReceived(&command);
        EXPECT_EQ(in.Mode(), code);
    }
    for (uint32 code : {uint32(STAT_MSG), uint32('xxxx')}) {
        BMessage other(code);
        probe.MessageReceived(&other);
        EXPECT_EQ(in.Mode(), uint32(MODE_SCROLL));
    }
}

TEST_F(ProbeRow, ModeMenuItemsInOrder)
{
    Probe probe("p", 16);
    auto* field = dynamic_cast<BMenuField*>(probe.FindView("Mode"));
    ASSERT_NE(field, nullptr);
    // With no divider and an empty label, the field gives no room to a label of its own.
    EXPECT_EQ(field->Divider(), 0);
    EXPECT_STREQ(field->Label(), "");
    BMenu* menu = field->Menu();
    ASSERT_EQ(menu->CountItems(), 5);
    const std::pair<const char*, uint32> items[] = {{"off", MODE_OFF},
                                                    {nullptr, 0},
                                                    {"scroll", MODE_SCROLL},
                                                    {"all", MODE_ALL},
                                                    {"average", MODE_AVERAGE}};
    for (int32 i = 0; i < 5; i++) {
        BMenuItem* item = menu->ItemAt(i);
        if (items[i].first == nullptr) {
            EXPECT_NE(dynamic_cast<BSeparatorItem*>(item), nullptr);
            continue;
        }
        EXPECT_STREQ(item->Label(), items[i].first);
        ASSERT_NE(item->Message(), nullptr);
        EXPECT_EQ(item->Message()->what, items[i].second);
    }
    // The separator takes index 1, so "scroll", the starting mode, is at index 2.
    EXPECT_EQ(menu->FindMarked(), menu->ItemAt(2));
}

// The mode menu is made only when first needed: a mode set before then shows
// in the field and is the one marked when the items are made.
TEST_F(ProbeRow, AModeSetBeforeTheMenuIsMadeIsShownAndThenMarked)
{
    Probe probe("p", 16);
    auto* field = dynamic_cast<BMenuField*>(probe.FindView("Mode"));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->MenuItem()->Label(), "scroll");
    probe.SetMode(MODE_AVERAGE);
    // An unknown code must leave the mode as it was, so "average" is still expected below.
    probe.SetMode('xxxx');
    EXPECT_STREQ(field->MenuItem()->Label(), "average");
    // This is the first call to Menu() in the test; until here the field was read through
    // MenuItem() alone.
    EXPECT_STREQ(field->Menu()->FindMarked()->Label(), "average");
    EXPECT_EQ(ProbeInspector(probe).Mode(), uint32(MODE_AVERAGE));

    probe.SetMode(MODE_OFF); // once the items are made
    EXPECT_STREQ(field->MenuItem()->Label(), "off");
    EXPECT_EQ(field->Menu()->FindMarked(), field->Menu()->ItemAt(0));
    // FindMarked() gives one item only, so the marks are counted to show that "average" lost its
    // own when "off" was marked.
    int32 marked = 0;
    for (int32 i = 0; i < field->Menu()->CountItems(); i++)
        marked += field->Menu()->ItemAt(i)->IsMarked();
    EXPECT_EQ(marked, 1);
}

} // namespace
