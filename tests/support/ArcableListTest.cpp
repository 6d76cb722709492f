// ArcableList and TypedList: ownership, destruction, removal, archiving and
// rebuilding through instantiate_object.
#include "ArcableList.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The test classes have external linkage in a named namespace, so that
// instantiate_object finds "archtest::Counted::Instantiate" by its symbol.
namespace archtest {

// Records every deletion by id, in order.
std::vector<int> gDeleted;

// The item type of these tests. Its destructor leaves its id in gDeleted, so a test can check
// which items were deleted, how often and in what order.
class Counted : public BArchivable {
public:
    explicit Counted(int number) : id(number) {}
    explicit Counted(BMessage* archive) : BArchivable(archive) { archive->FindInt32("id", &id); }
    ~Counted() override { gDeleted.push_back(id); }

    status_t Archive(BMessage* into, bool deep) const override
    {
        status_t status = BArchivable::Archive(into, deep);
        into->AddInt32("id", id);
        // Records the flag that the list passed on, so a test can see that a deep archive of a
        // list asks for deep archives of its items.
        into->AddBool("deep", deep);
        return status;
    }
    // Out of line: an inline member that nothing calls would not be emitted.
    static BArchivable* Instantiate(BMessage* archive);

    int32 id;
};

// Returns null unless the archive's "class" names this class with its namespace. The caller owns
// the new object.
BArchivable* Counted::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "archtest::Counted"))
        return nullptr;
    return new Counted(archive);
}

// A class whose BArchivable part does not start at the object's address.
struct OtherBase {
    virtual ~OtherBase() = default;
    // Together with the virtual destructor this gives OtherBase a size of its own. As the first
    // base of Multi it pushes the Counted part away from the start of the object.
    int padding[3] = {};
};

// A deletion runs ~Multi and then ~Counted, so it leaves a mark in both multiDeleted and gDeleted.
// Comparing the two shows that an item was destroyed as a Multi and just once.
class Multi : public OtherBase, public Counted {
public:
    explicit Multi(int number) : Counted(number) {}
    ~Multi() override { multiDeleted++; }
    static int multiDeleted;
};

int Multi::multiDeleted = 0;

} // namespace archtest

namespace {

using archtest::Counted;
using archtest::gDeleted;
using archtest::Multi;

class ArcableListTest : public testing::Test {
protected:
    // Both records are global and outlive a test, so each test has to start from empty ones.
    void SetUp() override
    {
        gDeleted.clear();
        Multi::multiDeleted = 0;
    }
};

// Reads the "item" messages by index until the first one that is missing. An item without an "id"
// shows up as -1 instead of repeating the id before it.
std::vector<int32> ItemIds(const BMessage& archive)
{
    std::vector<int32> ids;
    BMessage item;
    for (int32 i = 0; archive.FindMessage("item", i, &item) == B_OK; i++) {
        int32 id = -1;
        item.FindInt32("id", &id);
        ids.push_back(id);
    }
    return ids;
}

// The list holds the address of an item's BArchivable part as a void pointer, so the cast goes
// back to BArchivable first and to Counted from there. The items must be Counted objects and not
// null.
std::vector<int32> ListIds(const ArcableList& list)
{
    std::vector<int32> ids;
    for (int32 i = 0; i < list.CountItems(); i++)
        ids.push_back(static_cast<Counted*>(static_cast<BArchivable*>(list.ItemAt(i)))->id);
    return ids;
}

// The inner block destroys the list before the checks. The null counts as an item, hence 4, but
// leaves no deletion: the ids are 1, 2 and 3.
TEST_F(ArcableListTest, AnOwningListDeletesEachItemOnceFrontToBackSkippingNulls)
{
    {
        ArcableList list(true);
        list.AddItem(new Counted(1));
        list.AddItem(new Counted(2));
        list.AddItem(static_cast<void*>(nullptr));
        list.AddItem(new Multi(3));
        EXPECT_EQ(list.CountItems(), 4);
    }
    EXPECT_EQ(gDeleted, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Multi::multiDeleted, 1);
}

TEST_F(ArcableListTest, AnOwningTypedListDeletesEachItemOnceAsItsType)
{
    {
        TypedList<Multi> list(true);
        list.AddItem(new Multi(1));
        list.AddItem(static_cast<Multi*>(nullptr));
        // Index 0 inserts at the front, so the list is 2, 1, null and the deletions come in that
        // order, not in the order of adding.
        list.AddItem(new Multi(2), 0);
    }
    EXPECT_EQ(gDeleted, (std::vector<int>{2, 1}));
    EXPECT_EQ(Multi::multiDeleted, 2);
}

// The items are local objects, which a list must not delete. They are still alive at the check, so
// gDeleted has to be empty there.
TEST_F(ArcableListTest, ListsWithoutOwnershipDeleteNothing)
{
    Counted a(1);
    Multi b(2);
    {
        ArcableList list(false);
        list.AddItem(&a);
        TypedList<Multi> typed(false);
        typed.AddItem(&b);
    }
    EXPECT_TRUE(gDeleted.empty());
}

TEST_F(ArcableListTest, TheThreeViewsOfATypedItemAreTheSameObject)
{
    Multi item(7);
    // Without two different addresses the checks below would pass even if the list mixed up its
    // pointer types.
    ASSERT_NE(static_cast<void*>(static_cast<BArchivable*>(&item)), static_cast<void*>(&item))
        << "the test needs a class whose bases are at different addresses";
    TypedList<Multi> list(false);
    list.AddItem(&item);
    EXPECT_EQ(list.ItemAt(0), &item);
    EXPECT_EQ(list.FirstItem(), &item);
    EXPECT_EQ(list.LastItem(), &item);
    // The untyped base list returns the address of the BArchivable part, while the typed accessors
    // above convert it back to the Multi.
    EXPECT_EQ(static_cast<BList&>(list).ItemAt(0), static_cast<BArchivable*>(&item));
    EXPECT_TRUE(list.HasItem(&item));
    EXPECT_EQ(list.IndexOf(&item), 0);
    EXPECT_EQ(list.ItemAt(1), nullptr);
    EXPECT_TRUE(list.RemoveItem(&item));
    EXPECT_TRUE(list.IsEmpty());
}

// Until its removal, kept belongs to both the unique_ptr and the owning list. RemoveItem has to
// give it up without deleting it, or it would be deleted twice.
TEST_F(ArcableListTest, RemoveItemHandsTheItemBackEvenFromAnOwningList)
{
    auto kept = std::make_unique<Counted>(1);
    Counted stranger(9);
    {
        TypedList<Counted> list(true);
        list.AddItem(new Counted(2));
        list.AddItem(kept.get());
        EXPECT_TRUE(list.RemoveItem(kept.get()));
        // An item that was never added is reported as not found and leaves the count alone.
        EXPECT_FALSE(list.RemoveItem(&stranger));
        EXPECT_EQ(list.CountItems(), 1);
        EXPECT_TRUE(gDeleted.empty());
    }
    // The end of the list deletes what it still held, item 2, and not the item that was removed.
    EXPECT_EQ(gDeleted, (std::vector<int>{2}));
    EXPECT_EQ(kept->id, 1);
}

TEST_F(ArcableListTest, ArchivesHoldClassOwnershipAndForADeepArchiveTheItems)
{
    Counted a(1), b(2);
    ArcableList list(false);
    list.AddItem(&a);
    list.AddItem(static_cast<void*>(nullptr));
    list.AddItem(&b);
    BMessage shallow, deep;
    ASSERT_EQ(list.Archive(&shallow, false), B_OK);
    ASSERT_EQ(list.Archive(&deep, true), B_OK);
    // The two names are "class" and "ownership", so a shallow archive has no "item" field.
    EXPECT_EQ(shallow.CountNames(B_ANY_TYPE), 2);
    EXPECT_STREQ(shallow.FindString("class"), "ArcableList");
    // Starts as the opposite of the expected value, so a FindBool that wrote nothing would be
    // noticed.
    bool ownership = true;
    EXPECT_EQ(shallow.FindBool("ownership", &ownership), B_OK);
    EXPECT_FALSE(ownership);
    // The null between the two items is left out of the archive.
    EXPECT_EQ(ItemIds(deep), (std::vector<int32>{1, 2}));
    BMessage item;
    ASSERT_EQ(deep.FindMessage("item", 0, &item), B_OK);
    EXPECT_STREQ(item.FindString("class"), "archtest::Counted");
    bool itemDeep = false;
    EXPECT_EQ(item.FindBool("deep", &itemDeep), B_OK);
    EXPECT_TRUE(itemDeep);

    // With no items to add, deep and shallow archives have the same two fields.
    ArcableList empty(true);
    for (bool isDeep : {true, false}) {
        BMessage archive;
        EXPECT_EQ(empty.Archive(&archive, isDeep), B_OK);
        EXPECT_EQ(archive.CountNames(B_ANY_TYPE), 2);
        EXPECT_EQ(archive.FindBool("ownership", &ownership), B_OK);
        EXPECT_TRUE(ownership);
    }
    EXPECT_EQ(empty.Archive(nullptr, true), B_BAD_VALUE);
}

TEST_F(ArcableListTest, ATypedListIsArchivedAndRebuiltAsAnArcableList)
{
    BMessage archive;
    {
        TypedList<Counted> list(true);
        list.AddItem(new Counted(1));
        list.AddItem(new Counted(2));
        // Passes no deep flag. The items found again after rebuilding show that the default is a
        // deep archive.
        ASSERT_EQ(list.Archive(&archive), B_OK);
    }
    // The owning list has just deleted its items at the end of the block. Clearing the record
    // leaves only the deletions of the rebuilt list to be checked.
    gDeleted.clear();
    // The archive names the plain list class, not the template, and instantiate_object looks up
    // Instantiate by that name.
    EXPECT_STREQ(archive.FindString("class"), "ArcableList");
    std::unique_ptr<BArchivable> object(instantiate_object(&archive));
    auto* rebuilt = dynamic_cast<ArcableList*>(object.get());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->Ownership());
    EXPECT_EQ(ListIds(*rebuilt), (std::vector<int32>{1, 2}));
    // Ownership was archived as true, so deleting the rebuilt list deletes the new items too.
    object.reset();
    EXPECT_EQ(gDeleted, (std::vector<int>{1, 2}));
}

TEST_F(ArcableListTest, RebuildingSkipsItemsThatCannotBeInstantiated)
{
    BMessage archive;
    BMessage first, unknown, third;
    Counted(1).Archive(&first, true);
    unknown.AddString("class", "NoSuchClass");
    Counted(3).Archive(&third, true);
    gDeleted.clear();
    archive.AddBool("ownership", false);
    archive.AddMessage("item", &first);
    archive.AddMessage("item", &unknown);
    archive.AddMessage("item", &third);

    ArcableList rebuilt(&archive);
    EXPECT_FALSE(rebuilt.Ownership());
    // The unknown class leaves no null behind: the third item moves up to index 1.
    EXPECT_EQ(ListIds(rebuilt), (std::vector<int32>{1, 3}));
    // Nobody owns the items of a non-owning rebuilt list but the caller.
    for (int32 i = 0; i < rebuilt.CountItems(); i++)
        delete static_cast<BArchivable*>(rebuilt.ItemAt(i));
}

TEST_F(ArcableListTest, MissingOrMistypedOwnershipMakesAnOwningList)
{
    BMessage none, mistyped, items;
    // A zero of the wrong type. Read as a bool it would be false, so the test shows that the type
    // counts and not just the name.
    mistyped.AddInt32("ownership", 0);
    items.AddString("item", "not a message");
    for (BMessage* archive : {&none, &mistyped, &items}) {
        ArcableList list(archive);
        EXPECT_TRUE(list.Ownership());
        EXPECT_TRUE(list.IsEmpty());
    }
}

TEST_F(ArcableListTest, InstantiateRefusesAForeignClass)
{
    BMessage archive;
    Counted(1).Archive(&archive, true);
    EXPECT_EQ(ArcableList::Instantiate(&archive), nullptr);
    // The same archive is accepted once its class is changed, although it still has the fields of
    // a Counted and no ownership.
    archive.ReplaceString("class", "ArcableList");
    std::unique_ptr<BArchivable> list(ArcableList::Instantiate(&archive));
    EXPECT_NE(dynamic_cast<ArcableList*>(list.get()), nullptr);
}

TEST(Archivable, InstantiateObjectFindsOnlyExportedInstantiateFunctions)
{
    BMessage archive;
    Counted(5).Archive(&archive, true);
    EXPECT_TRUE(validate_instantiation(&archive, "archtest::Counted"));
    // The name must match in full; the class name without its namespace is refused.
    EXPECT_FALSE(validate_instantiation(&archive, "Counted"));
    std::unique_ptr<BArchivable> object(instantiate_object(&archive));
    auto* counted = dynamic_cast<Counted*>(object.get());
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->id, 5);

    // Names that are not classes of the program, or not names at all.
    const char* names[] = {"NoSuchClass", "BList",     "",           "1abc",
                           "a b",         "::Counted", "archtest::", "archtest:::Counted",
                           "a-b",         "Counted\n"};
    // Each of these names must give null, whether it is badly formed or well formed but without an
    // Instantiate function to find.
    for (const char* name : names) {
        BMessage bad;
        bad.AddString("class", name);
        EXPECT_EQ(instantiate_object(&bad), nullptr) << name;
    }
    BMessage tooLong;
    tooLong.AddString("class", std::string(100000, 'a').c_str());
    EXPECT_EQ(instantiate_object(&tooLong), nullptr);
    // An archive with no class at all and one whose "class" is a number are refused like an
    // unknown name.
    BMessage missing, notString;
    notString.AddInt32("class", 1);
    EXPECT_EQ(instantiate_object(&missing), nullptr);
    EXPECT_EQ(instantiate_object(&notString), nullptr);
    EXPECT_EQ(instantiate_object(nullptr), nullptr);
    EXPECT_EQ(find_instantiation_func(nullptr), nullptr);
}

} // namespace
