// Writes a whole file so that readers see either the old or the new content:
// a temporary file beside it, flushed, then renamed over it.
#ifndef KIT_PRIVATE_IMAGE_ATOMIC_FILE_H
#define KIT_PRIVATE_IMAGE_ATOMIC_FILE_H

#include <string>

namespace kit {

class AtomicFile {
public:
    // False (with errno set) when the file could not be written.
    static bool Write(const std::string& path, const std::string& content);
};

} // namespace kit

#endif
