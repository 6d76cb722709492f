// ArcableList: a BList of archivable objects that can own them, and can be
// archived into a message and rebuilt from one. TypedList<T>: the same for
// items of one class T derived from BArchivable.
//
// Entries are stored as BArchivable pointers. An object whose class has
// several bases does not have the same address as each of its base parts,
// so a T* or a BArchivable* is converted through BArchivable* on the way in
// and out (the AddItem, RemoveItem, HasItem, IndexOf and ItemAt overloads
// below); the untyped BList entry, the BArchivable* and the T* therefore
// always designate the same object. Adding an untyped void* bypasses this,
// and must then already be the object's BArchivable address.
#ifndef ZENTREL_ARCABLE_LIST_H
#define ZENTREL_ARCABLE_LIST_H

#include <Archivable.h>
#include <List.h>

class ArcableList : public BList, public BArchivable {
public:
    // An empty list that owns its items if `ownership` is true.
    explicit ArcableList(bool ownership);
    // A list rebuilt from an archive made by Archive(): it owns its items
    // unless the archive's "ownership" says false, and holds a new object
    // for each "item" sub-archive that can be instantiated, in order.
    explicit ArcableList(BMessage* archive);
    // An owning list deletes its non-null items, front to back.
    ~ArcableList() override;

    using BList::AddItem;
    using BList::HasItem;
    using BList::IndexOf;
    using BList::RemoveItem;
    bool AddItem(BArchivable* item) { return BList::AddItem(item); }
    bool AddItem(BArchivable* item, int32 index) { return BList::AddItem(item, index); }
    bool HasItem(const BArchivable* item) const { return BList::HasItem(item); }
    int32 IndexOf(const BArchivable* item) const { return BList::IndexOf(item); }
    // Takes the item out without deleting it: it goes back to the caller.
    bool RemoveItem(BArchivable* item) { return BList::RemoveItem(item); }

    bool Ownership() const { return ownership; }

    // Adds "class" ("ArcableList", a typed list included), "ownership" and,
    // when deep, one "item" sub-archive per non-null item, made by the item.
    status_t Archive(BMessage* into, bool deep = true) const override;
    // A new ArcableList from an archive of one, or null for any other class.
    static BArchivable* Instantiate(BMessage* archive);

protected:
    bool ownership;

private:
    BArchivable* ArchivableAt(int32 index) const
    {
        return static_cast<BArchivable*>(BList::ItemAt(index));
    }
};

template <class T> class TypedList : public ArcableList {
public:
    explicit TypedList(bool owning) : ArcableList(owning) {}

    // An owning list deletes each non-null item once, as a T, before the
    // ArcableList destructor runs (which then deletes nothing).
    ~TypedList() override
    {
        if (ownership) {
            for (int32 i = 0; i < CountItems(); i++)
                delete ItemAt(i);
        }
        ownership = false;
    }

    using ArcableList::AddItem;
    using ArcableList::HasItem;
    using ArcableList::IndexOf;
    using ArcableList::RemoveItem;
    bool AddItem(T* item) { return ArcableList::AddItem(Archivable(item)); }
    bool AddItem(T* item, int32 index) { return ArcableList::AddItem(Archivable(item), index); }
    bool HasItem(const T* item) const { return ArcableList::HasItem(Archivable(item)); }
    int32 IndexOf(const T* item) const { return ArcableList::IndexOf(Archivable(item)); }
    bool RemoveItem(T* item) { return ArcableList::RemoveItem(Archivable(item)); }

    T* ItemAt(int32 index) const { return Typed(BList::ItemAt(index)); }
    T* FirstItem() const { return Typed(BList::FirstItem()); }
    T* LastItem() const { return Typed(BList::LastItem()); }

private:
    static BArchivable* Archivable(T* item) { return item; }
    static const BArchivable* Archivable(const T* item) { return item; }
    static T* Typed(void* entry) { return static_cast<T*>(static_cast<BArchivable*>(entry)); }
};

#endif
