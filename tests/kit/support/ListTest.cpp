// BList: positions, removal and the edges of its index range.
#include <List.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

int gItems[30];

// Copies the list's array, so the result stays valid when the list changes later.
std::vector<void*> Entries(const BList& list)
{
    return std::vector<void*>(list.Items(), list.Items() + list.CountItems());
}

TEST(List, AddsAtTheEndAndAtAnIndex)
{
    BList list(2); // a small block size makes the array grow several times
    EXPECT_TRUE(list.IsEmpty());
    for (int i = 0; i < 25; i++)
        ASSERT_TRUE(list.AddItem(&gItems[i]));
    EXPECT_TRUE(list.AddItem(&gItems[25], 0));
    EXPECT_TRUE(list.AddItem(&gItems[26], 26)); // at CountItems(): appends
    EXPECT_TRUE(list.AddItem(nullptr, 1));
    EXPECT_FALSE(list.AddItem(&gItems[27], -1));
    // The list holds 28 items here, so 28 would still append and 29 is the first index refused.
    EXPECT_FALSE(list.AddItem(&gItems[27], 29));
    ASSERT_EQ(list.CountItems(), 28);
    EXPECT_EQ(list.FirstItem(), &gItems[25]);
    EXPECT_EQ(list.ItemAt(1), nullptr);
    EXPECT_EQ(list.ItemAt(2), &gItems[0]);
    EXPECT_EQ(list.LastItem(), &gItems[26]);
    // Out of range also reads as null, just like the null stored at index 1, so a null from
    // ItemAt() does not tell the two apart.
    EXPECT_EQ(list.ItemAt(28), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);
    // Appended at index 24, then pushed up by the two insertions before it, at 0 and at 1.
    EXPECT_EQ(list.IndexOf(&gItems[24]), 26);
    EXPECT_EQ(list.IndexOf(&gItems[29]), -1);
    EXPECT_TRUE(list.HasItem(nullptr));
}

TEST(List, RemovesByPointerAndByIndex)
{
    BList list;
    for (int i : {0, 1, 2, 1})
        list.AddItem(&gItems[i]);
    EXPECT_TRUE(list.RemoveItem(&gItems[1])); // the first of two
    EXPECT_EQ(Entries(list), (std::vector<void*>{&gItems[0], &gItems[2], &gItems[1]}));
    EXPECT_FALSE(list.RemoveItem(&gItems[5]));
    // The cast picks the overload that takes an index. It returns the removed item, or null when
    // the index is out of range.
    EXPECT_EQ(list.RemoveItem(int32(0)), &gItems[0]);
    EXPECT_EQ(list.RemoveItem(int32(2)), nullptr);
    EXPECT_EQ(Entries(list), (std::vector<void*>{&gItems[2], &gItems[1]}));
    list.MakeEmpty();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.FirstItem(), nullptr);
    EXPECT_EQ(list.LastItem(), nullptr);
}

TEST(List, AddsAListIncludingItself)
{
    BList list;
    list.AddItem(&gItems[0]);
    list.AddItem(&gItems[1]);
    // Copied before the list grows, so it keeps two items, and adding the four below makes six.
    BList other(list);
    // The source is the array being shifted: {0, 1} put into itself at 1 must give {0, 0, 1, 1},
    // with the items as they were before the shift.
    EXPECT_TRUE(list.AddList(&list, 1));
    EXPECT_EQ(Entries(list), (std::vector<void*>{&gItems[0], &gItems[0], &gItems[1], &gItems[1]}));
    EXPECT_TRUE(other.AddList(&list));
    EXPECT_EQ(other.CountItems(), 6);
    EXPECT_FALSE(other.AddList(nullptr));
    EXPECT_FALSE(other.AddList(&list, 7));
}

} // namespace
