// BHandler: an object that receives messages on a looper's thread.
//
// A handler belongs to at most one looper (AddHandler); the looper's thread
// calls its MessageReceived with the looper locked. A message the handler
// does not understand goes to its next handler (by default its looper, once
// added) and, at the end of the chain, is dropped.
//
// Threading: Name, SetName and SetNextHandler are for the holder of the
// looper's lock (or anyone while the handler is in no looper). Looper() may
// be read from any thread.
#ifndef KIT_HANDLER_H
#define KIT_HANDLER_H

#include <Archivable.h>
#include <SupportDefs.h>

#include <atomic>
#include <string>

class BLooper;
class BMessage;

namespace kit {
class LooperAccess;
}

class BHandler : public BArchivable {
public:
    explicit BHandler(const char* name = nullptr);
    // Rebuilds a handler from an archive: its name is the "_name" field.
    explicit BHandler(BMessage* archive);
    virtual ~BHandler();

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // The default passes the message to the next handler, or drops it.
    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const;
    void SetName(const char* name);
    const char* Name() const;

    virtual void SetNextHandler(BHandler* handler);
    BHandler* NextHandler() const;

    // Lock and unlock this handler's looper; false when it has none or it is
    // gone.
    bool LockLooper();
    status_t LockLooperWithTimeout(bigtime_t timeout);
    void UnlockLooper();

private:
    friend class BLooper;
    friend class kit::LooperAccess;

    void SetLooper(BLooper* looper);

    std::string fName;
    std::atomic<BLooper*> fLooper{nullptr};
    BHandler* fNextHandler = nullptr;
    // Names this handler in queued messages, so that a message for a
    // handler removed since it was posted can be recognised and dropped.
    const uint64 fToken;
};

#endif
