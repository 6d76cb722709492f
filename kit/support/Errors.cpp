/*
 * Turns an error code into a short English text by scanning a constant table from the top. Callers
 * get a pointer to a string literal, which stays valid for the whole run and must not be freed or
 * changed.
 */
#include <Errors.h>

namespace {

struct ErrorText {
    int code;
    const char* text;
};

// Entries may stand in any order, since the lookup compares codes one by one and relies on no
// sorting. Should two constants share a value, the earlier entry supplies the text.
const ErrorText kErrorTexts[] = {
    {B_OK, "no error"},
    {B_ERROR, "general error"},
    {B_NO_MEMORY, "out of memory"},
    {B_IO_ERROR, "input/output error"},
    {B_PERMISSION_DENIED, "permission denied"},
    {B_BAD_INDEX, "index out of range"},
    {B_BAD_TYPE, "bad type"},
    {B_BAD_VALUE, "bad value"},
    {B_MISMATCHED_VALUES, "mismatched values"},
    {B_NAME_NOT_FOUND, "name not found"},
    {B_NAME_IN_USE, "name in use"},
    {B_TIMED_OUT, "timed out"},
    {B_INTERRUPTED, "interrupted"},
    {B_WOULD_BLOCK, "operation would block"},
    {B_CANCELED, "operation canceled"},
    {B_NO_INIT, "not initialised"},
    {B_BUSY, "busy"},
    {B_NOT_ALLOWED, "operation not allowed"},
    {B_BAD_DATA, "bad data"},
    {B_UNSUPPORTED, "unsupported"},
    {B_BAD_THREAD_ID, "bad thread id"},
    {B_BAD_PORT_ID, "bad port id"},
    {B_BAD_TEAM_ID, "bad team id"},
    {B_BAD_REPLY, "bad reply"},
    {B_DUPLICATE_REPLY, "duplicate reply"},
    {B_MESSAGE_TO_SELF, "message sent to self"},
    {B_BAD_HANDLER, "bad handler"},
    {B_ALREADY_RUNNING, "already running"},
    {B_LAUNCH_FAILED, "launch failed"},
    {B_AMBIGUOUS_APP_LAUNCH, "ambiguous application launch"},
    {B_UNKNOWN_MIME_TYPE, "unknown MIME type"},
    {B_BAD_SCRIPT_SYNTAX, "bad script syntax"},
    {B_LAUNCH_FAILED_NO_RESOLVE_LINK, "launch failed: cannot resolve link"},
    {B_LAUNCH_FAILED_EXECUTABLE, "launch failed: not an executable"},
    {B_LAUNCH_FAILED_APP_NOT_FOUND, "launch failed: application not found"},
    {B_LAUNCH_FAILED_APP_IN_TRASH, "launch failed: application in trash"},
    {B_LAUNCH_FAILED_NO_PREFERRED_APP, "launch failed: no preferred application"},
    {B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "launch failed: files' application not found"},
    {B_BAD_MIME_SNIFFER_RULE, "bad MIME sniffer rule"},
};

} // namespace

const char* strerror_kit(int error)
{
    // Success is looked up like any other code, so B_OK gives "no error".
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == error)
            return entry.text;
    }
    // A code without an entry still yields a text, so callers need no null check.
    return "unknown error";
}
