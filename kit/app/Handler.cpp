/*
 * Ties a handler to its looper and its next handler, and archives its name. The looper pointer is
 * atomic and can be read without a lock, but it may change before that looper's lock is won, so
 * LockLooperWithTimeout() reads it twice. Unhandled messages travel along the next-handler chain
 * through MessageReceived().
 */
#include <Handler.h>

#include <Looper.h>
#include <Message.h>

#include "kit/private/looper/LooperAccess.h"

namespace {
// Starts at 1 because token 0 stands for the looper itself in BLooper::HandlerForToken().
std::atomic<uint64> sNextToken{1};
} // namespace

BHandler::BHandler(const char* name) : fName(name == nullptr ? "" : name), fToken(sNextToken++) {}

BHandler::BHandler(BMessage* archive) : BArchivable(archive), fToken(sNextToken++)
{
    const char* name = archive == nullptr ? nullptr : archive->FindString("_name");
    if (name != nullptr)
        fName = name;
}

BHandler::~BHandler()
{
    // Null when a looper is being destroyed, since ~BLooper() has already detached it from itself.
    BLooper* looper = Looper();
    if (looper != nullptr && kit::LooperAccess::Lock(looper, B_INFINITE_TIMEOUT) == B_OK) {
        looper->RemoveHandler(this);
        looper->Unlock();
    }
}

BArchivable* BHandler::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BHandler"))
        return nullptr;
    return new BHandler(archive);
}

status_t BHandler::Archive(BMessage* archive, bool deep) const
{
    status_t status = BArchivable::Archive(archive, deep);
    if (status == B_OK && !fName.empty())
        status = archive->AddString("_name", fName.c_str());
    return status;
}

void BHandler::MessageReceived(BMessage* message)
{
    if (fNextHandler != nullptr && fNextHandler != this)
        fNextHandler->MessageReceived(message);
}

BLooper* BHandler::Looper() const
{
    return fLooper.load();
}

void BHandler::SetName(const char* name)
{
    fName = name == nullptr ? "" : name;
}

const char* BHandler::Name() const
{
    return fName.empty() ? nullptr : fName.c_str();
}

void BHandler::SetNextHandler(BHandler* handler)
{
    fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
    return fNextHandler;
}

bool BHandler::LockLooper()
{
    return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
    BLooper* looper = Looper();
    if (looper == nullptr)
        return B_BAD_VALUE;
    const status_t status = kit::LooperAccess::Lock(looper, timeout);
    if (status != B_OK)
        return status;
    // The handler may have left or changed loopers while this thread waited; the lock just won
    // would then guard the wrong looper.
    if (Looper() != looper) {
        looper->Unlock();
        return B_MISMATCHED_VALUES;
    }
    return B_OK;
}

void BHandler::UnlockLooper()
{
    BLooper* looper = Looper();
    if (looper != nullptr)
        looper->Unlock();
}

void BHandler::SetLooper(BLooper* looper)
{
    fLooper.store(looper);
}
