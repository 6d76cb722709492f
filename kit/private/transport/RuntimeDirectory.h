// Where an application's socket and lock file live: a per-user directory,
// $KIT_RUNTIME_DIR if set, else $XDG_RUNTIME_DIR/kit, else /tmp/kit-<uid>.
// The directory is created with mode 0700 and refused when it is a symlink,
// not a directory, not owned by the user, or open to other users (the kit's
// own directory under $XDG_RUNTIME_DIR is then made private instead).
#ifndef KIT_PRIVATE_TRANSPORT_RUNTIME_DIRECTORY_H
#define KIT_PRIVATE_TRANSPORT_RUNTIME_DIRECTORY_H

#include <SupportDefs.h>

#include <string>

namespace kit {

class RuntimeDirectory {
public:
    // The checked directory, created first when `create` is set. On failure
    // `reason` says why, in a few words with the path.
    static status_t Find(bool create, std::string* path, std::string* reason);
    // The file name (without suffix) for a signature: one path component.
    // Letters are lower-cased (signatures are MIME types, case-insensitive);
    // anything but [a-z0-9.+-] and a leading '.' are written as %XX, so no
    // separator or dot-dot can leave the directory. B_BAD_VALUE when empty.
    static status_t FileNameFor(const char* signature, std::string* name);
    // The socket and lock file paths for a signature in the checked
    // directory; B_BAD_VALUE too when the socket path would not fit a Unix
    // socket address.
    static status_t PathsFor(const char* signature, bool create, std::string* socketPath,
                             std::string* lockPath, std::string* reason);
};

} // namespace kit

#endif
