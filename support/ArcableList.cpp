/*
 * Archives a list by nesting one sub-message per item, and rebuilds it by instantiating those
 * sub-messages in the same order. The ownership flag travels with the archive and decides whether
 * the destructor deletes the items. Null entries are not archived, so indices after one move down
 * in the rebuilt list.
 */
#include "ArcableList.h"

#include <Message.h>

namespace {

const int32 kBlockSize = 20;

} // namespace

ArcableList::ArcableList(bool owning) : BList(kBlockSize), ownership(owning) {}

ArcableList::ArcableList(BMessage* archive) : BList(kBlockSize), ownership(true)
{
    if (archive == nullptr)
        return;
    // An archive without a readable flag gives an owning list, so the objects created below have
    // an owner.
    if (archive->FindBool("ownership", &ownership) != B_OK)
        ownership = true;
    BMessage itemArchive;
    for (int32 i = 0; archive->HasMessage("item", i); i++) {
        if (archive->FindMessage("item", i, &itemArchive) != B_OK)
            continue;
        BArchivable* item = instantiate_object(&itemArchive);
        if (item != nullptr)
            AddItem(item);
    }
}

ArcableList::~ArcableList()
{
    if (!ownership)
        return;
    for (int32 i = 0; i < CountItems(); i++)
        delete ArchivableAt(i);
}

status_t ArcableList::Archive(BMessage* into, bool deep) const
{
    if (into == nullptr)
        return B_BAD_VALUE;
    into->AddString("class", "ArcableList");
    into->AddBool("ownership", ownership);
    // A shallow archive records the flag without the items, and rebuilds as an empty list.
    if (!deep)
        return B_OK;
    for (int32 i = 0; i < CountItems(); i++) {
        const BArchivable* item = ArchivableAt(i);
        if (item == nullptr)
            continue;
        BMessage itemArchive;
        item->Archive(&itemArchive, deep);
        into->AddMessage("item", &itemArchive);
    }
    return B_OK;
}

BArchivable* ArcableList::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "ArcableList"))
        return nullptr;
    return new ArcableList(archive);
}
