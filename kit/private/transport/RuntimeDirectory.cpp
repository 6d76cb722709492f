/*
 * Chooses and checks the directory for an application's socket and lock, and builds both paths
 * from its signature. PathsFor encodes the signature first, then has Find pick, optionally create
 * and check the directory, and hands out paths only if both succeed. The environment is read again
 * on each call.
 */
#include "kit/private/transport/RuntimeDirectory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kit {

namespace {

// The directory to use; `ours` is set when the kit alone names it inside
// the user's private $XDG_RUNTIME_DIR.
std::string ChosenPath(bool* ours)
{
    *ours = false;
    const char* kit = std::getenv("KIT_RUNTIME_DIR");
    // A variable set to the empty string counts as unset.
    if (kit != nullptr && kit[0] != '\0')
        return kit;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && xdg[0] != '\0') {
        *ours = true;
        return std::string(xdg) + "/kit";
    }
    return "/tmp/kit-" + std::to_string(geteuid());
}

// A directory that others may enter or write lets them reach, replace or
// race the sockets in it. The kit's own directory is made private again;
// any other is refused.
status_t CheckPrivate(const std::string& path, const struct stat& info, bool ours,
                      std::string* reason)
{
    const mode_t mode = info.st_mode & 07777;
    // Mode 0755 leaves 055 under the mask, so it is open to others. The kit's own directory then
    // becomes 0700; the mask only takes bits away, so the owner gains none.
    if ((mode & 077) == 0 || (ours && chmod(path.c_str(), mode & 0700) == 0))
        return B_OK;
    char octal[8];
    std::snprintf(octal, sizeof(octal), "%04o", unsigned(mode));
    *reason = path + ": is open to other users (mode " + octal +
              "); make it private with chmod 700 or choose another directory";
    return B_PERMISSION_DENIED;
}

status_t Refuse(const std::string& path, const char* why, std::string* reason)
{
    *reason = path + ": " + why;
    return B_PERMISSION_DENIED;
}

// Expects a letter already lower-cased: a capital is not plain. The percent sign is not either,
// which keeps escapes distinct from literal text.
bool IsPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

} // namespace

status_t RuntimeDirectory::Find(bool create, std::string* path, std::string* reason)
{
    bool ours;
    *path = ChosenPath(&ours);
    // An existing entry is no error here, because the checks below apply to it just the same.
    if (create && mkdir(path->c_str(), 0700) != 0 && errno != EEXIST)
        return Refuse(*path, std::strerror(errno), reason);
    struct stat info;
    // lstat() describes the entry itself; stat() would follow a link and the symlink test could
    // never match.
    if (lstat(path->c_str(), &info) != 0) {
        *reason = *path + ": " + std::strerror(errno);
        return B_BAD_PORT_ID;
    }
    if (S_ISLNK(info.st_mode))
        return Refuse(*path, "is a symbolic link", reason);
    if (!S_ISDIR(info.st_mode))
        return Refuse(*path, "is not a directory", reason);
    if (info.st_uid != geteuid())
        return Refuse(*path, "is owned by another user", reason);
    return CheckPrivate(*path, info, ours, reason);
}

status_t RuntimeDirectory::FileNameFor(const char* signature, std::string* name)
{
    if (signature == nullptr || signature[0] == '\0')
        return B_BAD_VALUE;
    static const char kHex[] = "0123456789ABCDEF";
    name->clear();
    for (const char* c = signature; *c != '\0'; c++) {
        char lower = (*c >= 'A' && *c <= 'Z') ? char(*c - 'A' + 'a') : *c;
        // "application/x-vnd.Foo" becomes "application%2Fx-vnd.foo". A dot is escaped only in
        // first place, so ".a" becomes "%2Ea".
        if (IsPlain(lower) && !(c == signature && lower == '.')) {
            name->push_back(lower);
        } else {
            const auto byte = static_cast<unsigned char>(*c);
            name->push_back('%');
            name->push_back(kHex[byte >> 4]);
            name->push_back(kHex[byte & 0xf]);
        }
    }
    return B_OK;
}

status_t RuntimeDirectory::PathsFor(const char* signature, bool create, std::string* socketPath,
                                    std::string* lockPath, std::string* reason)
{
    std::string name;
    if (FileNameFor(signature, &name) != B_OK) {
        *reason = "empty signature";
        return B_BAD_VALUE;
    }
    std::string directory;
    const status_t status = Find(create, &directory, reason);
    if (status != B_OK)
        return status;
    *socketPath = directory + "/" + name + ".socket";
    *lockPath = directory + "/" + name + ".lock";
    // The terminating NUL needs a byte too, hence >=: with Linux's 108-byte sun_path the longest
    // path is 107. TransportConnection::Open copies the path relying on this limit.
    if (socketPath->size() >= sizeof(sockaddr_un::sun_path)) {
        *reason = *socketPath + ": path too long for a socket";
        return B_BAD_VALUE;
    }
    return B_OK;
}

} // namespace kit
