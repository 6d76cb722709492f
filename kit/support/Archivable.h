// BArchivable: an object that can be written into a BMessage archive and
// rebuilt from one.
//
// An archive names its class in the string field "class". A class that can be
// rebuilt provides `static BArchivable* Instantiate(BMessage* archive)`, and
// instantiate_object() finds that function by the class name in the running
// program, which must export its symbols (linked with -rdynamic).
#ifndef KIT_ARCHIVABLE_H
#define KIT_ARCHIVABLE_H

#include <SupportDefs.h>

class BMessage;

class BArchivable {
public:
    BArchivable();
    // The archive is not read here: a subclass reads its own fields.
    explicit BArchivable(BMessage* from);
    virtual ~BArchivable();

    // Adds "class" with the name of the object's dynamic class, for example
    // "ArcableList" or "ns::Widget". B_BAD_VALUE when `into` is null.
    virtual status_t Archive(BMessage* into, bool deep = true) const;
    // A hook for operations added later; the base knows none (B_ERROR).
    virtual status_t Perform(uint32 d, void* arg);
};

typedef BArchivable* (*instantiation_func)(BMessage*);

// The Instantiate function of the named class ("Name" or "ns::Name"), or null
// when the name is not a C++ class name or the program has no such function.
instantiation_func find_instantiation_func(const char* className);

// A new object rebuilt from the archive by the Instantiate function of the
// class named by its first "class" value; null when there is none, the name
// is missing or not a string, or that function returns null.
BArchivable* instantiate_object(BMessage* archive);

// Whether the archive names `className` among its "class" values.
bool validate_instantiation(BMessage* archive, const char* className);

#endif
