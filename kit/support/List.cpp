/*
 * Keeps untyped pointers in a vector and controls its growth itself, so that running out of memory
 * while growing is reported as false. Insertions check the index and then call MakeRoom before
 * they touch the entries; lookups and removals by value go through IndexOf, and so act on the
 * first match.
 */
#include <List.h>

#include <algorithm>
#include <new>

namespace {

const int32 kDefaultBlockSize = 20;

} // namespace

// The block size must end up positive, because MakeRoom divides by it.
BList::BList(int32 blockSize) : fBlockSize(size_t(blockSize > 0 ? blockSize : kDefaultBlockSize)) {}

BList::BList(const BList& other) = default;

BList& BList::operator=(const BList& other) = default;

BList::~BList() = default;

// Ensures capacity for `extra` more entries; false when memory runs out.
bool BList::MakeRoom(size_t extra)
{
    size_t needed = fItems.size() + extra;
    if (needed <= fItems.capacity())
        return true;
    // With blocks of 20, a full list of 20 grows to 40; a full list of 100 grows by 50 to 150,
    // which the rounding below raises to 160.
    size_t growth = std::max(fBlockSize, fItems.capacity() / 2);
    size_t capacity = std::max(needed, fItems.capacity() + growth);
    capacity = (capacity + fBlockSize - 1) / fBlockSize * fBlockSize;
    try {
        fItems.reserve(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool BList::AddItem(void* item)
{
    return AddItem(item, CountItems());
}

bool BList::AddItem(void* item, int32 index)
{
    // The range is tested first, so a rejected index allocates nothing.
    if (index < 0 || index > CountItems() || !MakeRoom(1))
        return false;
    fItems.insert(fItems.begin() + index, item);
    return true;
}

bool BList::AddList(const BList* list)
{
    return AddList(list, CountItems());
}

bool BList::AddList(const BList* list, int32 index)
{
    if (list == nullptr || index < 0 || index > CountItems() || !MakeRoom(list->fItems.size()))
        return false;
    // A copy first: `list` may be this list.
    std::vector<void*> items = list->fItems;
    // MakeRoom has already reserved the space, so this insertion does not reallocate the array.
    fItems.insert(fItems.begin() + index, items.begin(), items.end());
    return true;
}

bool BList::RemoveItem(void* item)
{
    int32 index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveItem(index);
    return true;
}

void* BList::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    void* item = fItems[size_t(index)];
    // Later entries move down by one, so their indexes change.
    fItems.erase(fItems.begin() + index);
    return item;
}

void BList::MakeEmpty()
{
    // The objects pointed to are not deleted; that is left to the caller.
    fItems.clear();
}

void* BList::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[size_t(index)];
}

void* BList::FirstItem() const
{
    return ItemAt(0);
}

void* BList::LastItem() const
{
    // On an empty list the index is -1, which ItemAt answers with null.
    return ItemAt(CountItems() - 1);
}

void** BList::Items() const
{
    // The array is the list's own storage, so writing through it changes the entries.
    return const_cast<void**>(fItems.data());
}

bool BList::HasItem(const void* item) const
{
    return IndexOf(item) >= 0;
}

int32 BList::IndexOf(const void* item) const
{
    auto found = std::find(fItems.begin(), fItems.end(), item);
    return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

int32 BList::CountItems() const
{
    return int32(fItems.size());
}

bool BList::IsEmpty() const
{
    return fItems.empty();
}
