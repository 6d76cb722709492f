// BList: an ordered array of untyped pointers that grows in blocks. The list
// never owns what its entries point to; null entries are allowed.
#ifndef KIT_LIST_H
#define KIT_LIST_H

#include <SupportDefs.h>

#include <vector>

class BList {
public:
    // The pointer array grows by whole blocks of `blockSize` entries (20 if
    // not positive): one block, or as many as half the array when it is big.
    explicit BList(int32 blockSize = 20);
    BList(const BList& other);
    BList& operator=(const BList& other);
    virtual ~BList();

    // Appends; false only when memory runs out.
    bool AddItem(void* item);
    // Inserts before `index` (CountItems() appends); false when out of range.
    bool AddItem(void* item, int32 index);
    bool AddList(const BList* list);
    bool AddList(const BList* list, int32 index);

    // Removes the first entry equal to `item`; false when there is none.
    bool RemoveItem(void* item);
    // Removes and returns the entry at `index`, or null when out of range.
    void* RemoveItem(int32 index);
    void MakeEmpty();

    // The entry at `index`, or null when out of range.
    void* ItemAt(int32 index) const;
    void* FirstItem() const;
    void* LastItem() const;
    // The entries as one array, valid until the list changes.
    void** Items() const;

    bool HasItem(const void* item) const;
    // The index of the first entry equal to `item`, or -1.
    int32 IndexOf(const void* item) const;
    int32 CountItems() const;
    bool IsEmpty() const;

private:
    bool MakeRoom(size_t extra);

    size_t fBlockSize;
    std::vector<void*> fItems;
};

#endif
