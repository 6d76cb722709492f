// The remembered-windows file: what it writes comes back exactly, whatever
// bytes the ids hold; broken and hostile files are read as far as they are
// sound; the store keeps the most recently seen ids.
#include "SettingsFile.h"
#include "MessageCodes.h"
#include "ReadFile.h"
#include "SettingsStore.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Leaves scale and modes as a new window has them, so the place is all that such a window gives
// the file to remember.
RememberedWindow Placed(const std::string& id, float x, float y)
{
    RememberedWindow window;
    window.id = id;
    window.placed = true;
    window.x = x;
    window.y = y;
    return window;
}

// Sets one mode and no place. When that mode is refused, nothing about the window is left to
// write, which the left-out cases below count on.
RememberedWindow Moded(const std::string& id, const std::string& probe, uint32 mode)
{
    RememberedWindow window;
    window.id = id;
    window.modes.emplace_back(probe, mode);
    return window;
}

// Keeps the order of the windows, so comparing the result checks which ids were kept and also how
// recent each one is.
std::vector<std::string> Ids(const std::vector<RememberedWindow>& windows)
{
    std::vector<std::string> ids;
    for (const RememberedWindow& window : windows)
        ids.push_back(window.id);
    return ids;
}

// Each text serves once as an id and once as a probe name, so both go through the same escaping.
// The windows are compared whole and for equality, so a lost digit, a changed byte or reordered
// modes would fail.
TEST(SettingsFile, WhatIsWrittenReadsBackExactly)
{
    const std::string longest(SettingsFile::kLongestText, 'x');
    // The text holding a NUL is built with its length, 8, because a plain literal would end at the
    // NUL and leave only the first three letters.
    const std::vector<std::string> texts = {
        "cpu",
        "",
        "two\nlines",
        "[section]",
        "key = value",
        std::string("nul\0byte", 8),
        "back\\slash \\x41",
        " spaced at both ends ",
        "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80",
        "not utf-8: \xff\xfe \xc0\xaf \xed\xa0\x80 \xe2\x82",
        "# not a comment",
        "\r\t\x7f",
        longest,
    };
    std::vector<RememberedWindow> windows;
    for (size_t i = 0; i < texts.size(); i++) {
        // The x values run from -37.25 upwards in steps of 1, while 518.4 has no exact float form,
        // so the writer must put out enough digits to get the same float back.
        RememberedWindow window = Placed(texts[i], -37.25f + float(i), 518.4f);
        window.scale = int32(i % 3);
        // The probe takes the next text in the list and the last window wraps round to the first,
        // so no window has its own id as a probe name.
        window.modes = {{texts[(i + 1) % texts.size()], MODE_OFF}, {"average", MODE_AVERAGE}};
        windows.push_back(window);
    }
    // The limit itself still counts as within reach, on both the positive and the negative side.
    windows.push_back(Placed("far corner", SettingsFile::kFarthest, -SettingsFile::kFarthest));
    // A value this small would turn into zero if places were written with a fixed number of
    // decimals.
    windows.push_back(Placed("tiny", 1e-30f, 76.7f));
    windows.push_back(Moded("all", "\xe2\x80\xa6", MODE_ALL));

    const std::string text = SettingsFile::Write(windows);
    const SettingsFile::Contents read = SettingsFile::Parse(text);
    EXPECT_EQ(read.ignored, 0) << read.problem;
    EXPECT_EQ(read.windows, windows);
    // One section per window, and no byte of an id outside its line.
    size_t sections = 0;
    // This walk needs the written text to end in a newline. Without one, find gives npos, and npos
    // + 1 is 0, the start of the text again.
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        // Adds one for a line that begins with a bracket. An id with a raw newline in it would
        // start a line of its own and could upset this count.
        sections += text[at] == '[';
        const std::string line = text.substr(at, text.find('\n', at) - at);
        // The bytes are taken as unsigned char because bytes from 0x80 up would be negative in a
        // signed char, and so wrongly count as below 0x20.
        for (unsigned char c : line)
            EXPECT_FALSE(c < 0x20 || c == 0x7f) << line;
    }
    EXPECT_EQ(sections, windows.size());
}

// The refusing is done while writing: the reader must find nothing to ignore. A window is left out
// once nothing about it can be kept, while a bad part alone costs only that part.
TEST(SettingsFile, WhatCannotBeRememberedIsLeftOut)
{
    const std::string tooLong(SettingsFile::kLongestText + 1, 'y');
    RememberedWindow scroll = Moded("scroll only", "x", MODE_SCROLL);
    RememberedWindow longNames = Moded("long names", tooLong, MODE_OFF);
    // The scale is what keeps this window in the file. Its only probe name is one byte too long
    // and is dropped, so it comes back with a scale and no modes.
    longNames.scale = 2;
    const std::vector<RememberedWindow> windows = {Placed(tooLong, 1, 2),
                                                   scroll,
                                                   Moded("unknown mode", "x", 'what'),
                                                   longNames,
                                                   Placed("nan", NAN, 2),
                                                   Placed("far", 2 * SettingsFile::kFarthest, 0)};
    const SettingsFile::Contents read = SettingsFile::Parse(SettingsFile::Write(windows));
    EXPECT_EQ(read.ignored, 0);
    ASSERT_EQ(read.windows.size(), 1u);
    EXPECT_EQ(read.windows[0].id, "long names");
    EXPECT_EQ(read.windows[0].scale, 2);
    EXPECT_TRUE(read.windows[0].modes.empty());
}

TEST(SettingsFile, TheFileStaysWithinItsLimitsAndKeepsTheMostRecent)
{
    // Sections of some 40 kB each: the file fills before the ids run out.
    std::vector<RememberedWindow> windows;
    for (int i = 0; i < 150; i++) {
        RememberedWindow window = Placed(std::to_string(i), 1, 2);
        // Runs from 'a' to 'j', which gives ten different names of the greatest length. A repeated
        // name would be refused as a second value when read back.
        for (char c = 'a'; c < 'k'; c++)
            window.modes.emplace_back(std::string(SettingsFile::kLongestText, c), MODE_OFF);
        windows.push_back(window);
    }
    std::string text = SettingsFile::Write(windows);
    EXPECT_LE(text.size(), SettingsFile::kLargestFile);
    SettingsFile::Contents read = SettingsFile::Parse(text);
    ASSERT_GT(read.windows.size(), 50u);
    ASSERT_LT(read.windows.size(), windows.size());
    // What was kept must be an unbroken run from the front, with every window complete: the writer
    // stops between sections, and the least recent ones at the back are lost.
    EXPECT_EQ(read.windows, std::vector(windows.begin(), windows.begin() + read.windows.size()));

    windows.clear();
    // The <= makes one window more than the limit, and the last, least recent one is expected to
    // go.
    for (size_t i = 0; i <= SettingsFile::kMostIds; i++)
        windows.push_back(Placed(std::to_string(i), 1, 2));
    read = SettingsFile::Parse(SettingsFile::Write(windows));
    EXPECT_EQ(read.windows, std::vector(windows.begin(), windows.end() - 1));

    // A file with more sections than that keeps the first ones.
    text.clear();
    for (size_t i = 0; i <= SettingsFile::kMostIds; i++)
        text += "[" + std::to_string(i) + "]\nscale = zero\n";
    read = SettingsFile::Parse(text);
    EXPECT_EQ(read.windows.size(), SettingsFile::kMostIds);
    EXPECT_EQ(read.windows.front().id, "0");
    // The one section too many costs two lines, its header and the setting under it.
    EXPECT_EQ(read.ignored, 2);
}

TEST(SettingsFile, ABrokenFileKeepsWhatIsSoundInIt)
{
    // A case gives the ids that survive, the number of lines ignored and some words the reported
    // problem must contain. A section whose settings are all refused is not kept, so many cases
    // add a sound "scale = zero" to show that reading goes on after the bad line.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> kept; // ids
        int32 ignored;
        const char* problem;
    };
    const std::string huge = "[a]\nprobe " + std::string(20000, 'x') + " = off\nscale = zero\n";
    const Case cases[] = {
        {"nonsense", "[a]\nscale = zero\nnonsense\n", {"a"}, 1, "line 3: neither"},
        {"before a section", "scale = zero\n[a]\nscale = zero\n", {"a"}, 1, "before the first"},
        {"huge line", huge, {"a"}, 1, "line 2: longer than"},
        {"not a number", "[a]\nposition = 1 two\nscale = zero\n", {"a"}, 1, "not two numbers"},
        {"one number", "[a]\nposition = 12\n", {}, 1, "not two numbers"},
        {"three numbers", "[a]\nposition = 1 2 3\n", {}, 1, "not two numbers"},
        {"nan", "[a]\nposition = nan 1\n", {}, 1, "too far"},
        {"infinite", "[a]\nposition = 1 -inf\n", {}, 1, "too far"},
        {"past a float", "[a]\nposition = 1e39 1\n", {}, 1, "not two numbers"},
        {"absurd", "[a]\nposition = 5 1000000\n", {}, 1, "too far"},
        {"unknown mode", "[a]\nprobe x = fast\nprobe y = all\n", {"a"}, 1, "unknown mode"},
        {"unknown scale", "[a]\nscale = huge\n", {}, 1, "unknown scale"},
        {"unknown setting", "[a]\ncolour = red\n", {}, 1, "unknown setting"},
        {"duplicate id",
         "[a]\nscale = zero\n[b]\nscale = zero\n[a]\nscale = own\nposition = 1 2\n",
         {"a", "b"},
         3,
         "line 5: a second section"},
        {"duplicate setting", "[a]\nscale = zero\nscale = window\n", {"a"}, 1, "second value"},
        {"duplicate probe", "[a]\nprobe x = off\nprobe x = all\n", {"a"}, 1, "second value"},
        {"one probe spelt two ways",
         "[a]\nprobe \\x41 = off\nprobe A = all\n",
         {"a"},
         1,
         "second value"},
        {"control bytes",
         std::string("[a]\nscale = zero\x00\n[b\x01]\nscale = zero\n", 35),
         {},
         3,
         "control character"},
        {"high bytes", "[a]\nscale = zero\n\x80\xff\xfe\n", {"a"}, 1, "neither"},
        {"bad escape", "[a\\q]\nscale = zero\n", {}, 2, "not escaped right"},
        {"short escape", "[a\\x4]\nscale = zero\n", {}, 2, "not escaped right"},
        {"raw bracket", "[a]b]\nscale = zero\n", {}, 2, "not escaped right"},
        {"raw equals", "[a]\nprobe x=y = off\nscale = zero\n", {"a"}, 1, "unknown mode"},
        {"too long an id",
         "[" + std::string(SettingsFile::kLongestText + 1, 'i') + "]\n",
         {},
         1,
         "too long"},
        {"carriage returns", "[a]\r\nscale = zero\r\n", {"a"}, 0, ""},
        {"comments and blanks", "# [a]\n; x\n\n  \t\n", {}, 0, ""},
        {"empty", "", {}, 0, ""},
    };
    for (const Case& c : cases) {
        const SettingsFile::Contents read = SettingsFile::Parse(c.text);
        EXPECT_EQ(Ids(read.windows), c.kept) << c.what;
        EXPECT_EQ(read.ignored, c.ignored) << c.what;
        // Looks for the expected words anywhere in the message, so the rest of its wording may
        // change freely.
        EXPECT_NE(read.problem.find(c.problem), std::string::npos)
            << c.what << ": " << read.problem;
    }
}

TEST(SettingsFile, JunkNeverWritesBackAnythingItCannotRead)
{
    // Lines of pieces of settings, sound and broken, in any order.
    const std::vector<std::string> pieces = {"[a]",
                                             "[b\\x5d]",
                                             "[",
                                             "]",
                                             "position = 1 2",
                                             "position = 1e9 2",
                                             "scale = zero",
                                             "scale = big",
                                             "probe x = off",
                                             "probe \\x00 = all",
                                             "=",
                                             "\\",
                                             "\\x4",
                                             "\xff",
                                             std::string(1, '\0'),
                                             "#",
                                             " ",
                                             "\r"};
    // The fixed seed gives the same junk on every run, so a failure can be repeated.
    std::mt19937 random(22);
    std::string junk;
    for (int line = 0; line < 4000; line++) {
        // Puts one to three pieces on a line, so sound settings turn up alone as well as spoilt by
        // their neighbours.
        for (uint32 n = random() % 3 + 1; n > 0; n--)
            junk += pieces[random() % pieces.size()];
        junk += '\n';
    }
    const SettingsFile::Contents read = SettingsFile::Parse(junk);
    // This and the next check make sure the junk held both sound and broken lines; otherwise the
    // round trip below would prove little.
    EXPECT_FALSE(read.windows.empty());
    EXPECT_GT(read.ignored, 0);
    const SettingsFile::Contents again = SettingsFile::Parse(SettingsFile::Write(read.windows));
    EXPECT_EQ(again.ignored, 0) << again.problem;
    EXPECT_EQ(again.windows, read.windows);
}

TEST(SettingsFile, ThePathFollowsTheXdgRules)
{
    // A null pointer stands for a variable that is not set.
    struct Case {
        const char* configHome;
        const char* home;
        const char* path;
    };
    // The first folder is used only when it is an absolute path; "relative" falls back to .config
    // under the home. A relative home is not used either.
    const Case cases[] = {
        {"/x/config", "/home/u", "/x/config/zentrel/windows.ini"},
        {nullptr, "/home/u", "/home/u/.config/zentrel/windows.ini"},
        {"", "/home/u", "/home/u/.config/zentrel/windows.ini"},
        {"relative", "/home/u", "/home/u/.config/zentrel/windows.ini"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsFile::PathFor(c.configHome, c.home), c.path)
            << (c.configHome ? c.configHome : "(unset)");
}

TEST(SettingsFile, ItIsSavedWholeInPrivateFoldersAndReadBack)
{
    TemporaryDirectory directory("zentrel-settings");
    const std::string path = directory.Path() + "/config/zentrel/windows.ini";
    std::string error;
    ASSERT_TRUE(SettingsFile::Save(path, "[a]\nscale = zero\n", &error)) << error;
    // Saving again over an existing file must replace it: only "b" is read back below.
    ASSERT_TRUE(SettingsFile::Save(path, "[b]\nscale = window\n", &error)) << error;
    // Both folders are made by Save, and the check is for exact equality, so any right for group
    // or others fails it.
    for (const std::string& folder :
         {directory.Path() + "/config", directory.Path() + "/config/zentrel"})
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory.Path() + "/config/zentrel"),
                            fs::directory_iterator()),
              1); // no temporary file left

    SettingsFile::Contents read;
    std::string problem;
    ASSERT_TRUE(SettingsFile::Read(path, &read, &problem));
    EXPECT_EQ(Ids(read.windows), std::vector<std::string>{"b"});
    // A missing file counts as a successful read of no windows. The same object is used again on
    // purpose: it still holds "b", which must be cleared.
    ASSERT_TRUE(SettingsFile::Read(path + ".missing", &read, &problem));
    EXPECT_TRUE(read.windows.empty());

    // A file where a folder must go.
    EXPECT_FALSE(SettingsFile::Save(path + "/below", "", &error));
    // Here windows.ini would have to be a folder, and the error must name it as the obstacle.
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(SettingsFile, WhatIsNoFileToReadIsNotRead)
{
    TemporaryDirectory directory("zentrel-settings");
    const std::string big = directory.Path() + "/big.ini";
    // The 17 bytes in front of the filling put the file over the limit. The unnamed stream closes
    // at the end of this statement, so the whole file is written before it is read.
    std::ofstream(big) << "[a]\nscale = zero\n" << std::string(SettingsFile::kLargestFile, '#');
    const std::string fifo = directory.Path() + "/fifo.ini";
    // Opening a fifo for reading normally blocks until a writer comes, and none does here, so a
    // reader that waited would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {big, "larger than 4 MiB"},
        {directory.Path(), "not a regular file"},
        {fifo, "not a regular file"}, // and no wait for a writer
    };
    for (const auto& [path, expected] : cases) {
        SettingsFile::Contents read;
        std::string problem;
        EXPECT_FALSE(SettingsFile::Read(path, &read, &problem)) << path;
        EXPECT_EQ(problem, expected);
        // The big file begins with a sound section, so this shows that it is refused as a whole
        // and not read up to the limit.
        EXPECT_TRUE(read.windows.empty());
    }
}

TEST(SettingsStore, TheLeastRecentlySeenGoesFirst)
{
    // With room for three, the order goes "a", "b a", "c b a", then "a c b" after the touch.
    // Adding "d" pushes out "b", although "a" was set before it.
    SettingsStore store(3);
    EXPECT_TRUE(store.SetPlace("a", 1, 1));
    EXPECT_TRUE(store.SetScale("b", 1));
    EXPECT_TRUE(store.SetMode("c", "x", MODE_OFF));
    EXPECT_TRUE(store.Touch("a"));
    EXPECT_FALSE(store.Touch("a")); // already first
    EXPECT_FALSE(store.Touch("unknown"));
    EXPECT_TRUE(store.SetMode("d", "x", MODE_ALL));
    EXPECT_EQ(Ids(store.Windows()), (std::vector<std::string>{"d", "a", "c"}));
    EXPECT_EQ(store.Find("b"), nullptr);

    // A change back to the default drops nobody and forgets what it undoes.
    EXPECT_FALSE(store.SetMode("e", "x", MODE_SCROLL));
    EXPECT_FALSE(store.SetScale("e", 0));
    // This was all that was remembered about "c", so going back to the default removes the id as
    // well.
    EXPECT_TRUE(store.SetMode("c", "x", MODE_SCROLL));
    EXPECT_EQ(Ids(store.Windows()), (std::vector<std::string>{"d", "a"}));
    EXPECT_TRUE(store.SetMode("d", "y", MODE_AVERAGE));
    // Replaces the MODE_ALL set for this probe earlier; a second entry for "x" would fail the
    // comparison below.
    EXPECT_TRUE(store.SetMode("d", "x", MODE_OFF));
    EXPECT_EQ(store.Find("d")->modes,
              (std::vector<std::pair<std::string, uint32>>{{"x", MODE_OFF}, {"y", MODE_AVERAGE}}));

    // What the file cannot hold is not remembered.
    EXPECT_FALSE(store.SetPlace(std::string(SettingsFile::kLongestText + 1, 'i'), 1, 1));
    EXPECT_FALSE(store.SetPlace("a", INFINITY, 1));
    EXPECT_FALSE(store.SetMode("a", "x", 'what'));
    // None of the refused calls added an id or removed one: "d" and "a" are still there.
    EXPECT_EQ(store.Count(), 2u);

    // A file's windows, in its order, as many as are kept.
    store.Load({Placed("p", 1, 1), Placed("q", 1, 1), Placed("p", 2, 2), RememberedWindow(),
                Placed("r", 1, 1), Placed("s", 1, 1)});
    // Loading replaces what the store held. The second "p" and the blank window take up none of
    // the three places, so "r" still gets in and "s" is the one left out.
    EXPECT_EQ(Ids(store.Windows()), (std::vector<std::string>{"p", "q", "r"}));
}

} // namespace
