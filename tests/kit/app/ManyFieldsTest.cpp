// Messages with many fields find them by name through an index: every
// change to the field list keeps the lookups right.
#include <Message.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills one message with 200 fields and looks up each of them by name after every kind of change.
// Field i is called "f" followed by i and holds i as its first value, so ExpectFields can work out
// what each lookup must return. The same check then runs on a copy and on a message decoded from
// the flattened bytes.
std::string Name(int i)
{
    return "f" + std::to_string(i);
}

// `removed` is the one number whose field must be missing; -1 means that all of them are present.
void ExpectFields(const BMessage& message, int count, int removed)
{
    for (int i = 0; i < count; i++) {
        // No field holds -1, so a lookup that reports success without filling in the value is
        // caught.
        int32 value = -1;
        const status_t status = message.FindInt32(Name(i).c_str(), &value);
        if (i == removed) {
            EXPECT_EQ(status, B_NAME_NOT_FOUND) << i;
        } else {
            EXPECT_EQ(status, B_OK) << i;
            EXPECT_EQ(value, i) << i;
        }
    }
}

TEST(ManyFields, EveryChangeKeepsLookupsByNameRight)
{
    const int kCount = 200;
    BMessage message('many');
    for (int i = 0; i < kCount; i++)
        ASSERT_EQ(message.AddInt32(Name(i).c_str(), i), B_OK);
    ExpectFields(message, kCount, -1);

    // Field 50 lies in the middle, so the names on both sides of it must still be found.
    ASSERT_EQ(message.RemoveName(Name(50).c_str()), B_OK);
    ExpectFields(message, kCount, 50);
    ASSERT_EQ(message.AddInt32(Name(kCount).c_str(), kCount), B_OK);
    ExpectFields(message, kCount + 1, 50);
    // A second value joins its field; no new field is made.
    ASSERT_EQ(message.AddInt32(Name(7).c_str(), 77), B_OK);
    int32 second = 0;
    EXPECT_EQ(message.FindInt32(Name(7).c_str(), 1, &second), B_OK);
    EXPECT_EQ(second, 77);
    // 200 fields, less one removed, plus one added, are 200 again.
    EXPECT_EQ(message.CountNames(B_ANY_TYPE), kCount);

    const BMessage copy(message);
    ExpectFields(copy, kCount + 1, 50);
    std::vector<char> flat(size_t(message.FlattenedSize()));
    ASSERT_EQ(message.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
    BMessage decoded;
    ASSERT_EQ(decoded.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
    ExpectFields(decoded, kCount + 1, 50);
    // Puts the missing name back in the decoded message, which must accept changes like any other;
    // now all 201 names are found.
    EXPECT_EQ(decoded.AddInt32(Name(50).c_str(), 50), B_OK);
    ExpectFields(decoded, kCount + 1, -1);
}

} // namespace
