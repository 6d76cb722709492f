// WholeFile: files written so that nobody sees half of one. A file is
// written to a new file, flushed to the disk, and only then takes its name:
// linked to it (SavedFile, which never replaces a file) or renamed over it
// (Replace).
#ifndef ZENTREL_WHOLE_FILE_H
#define ZENTREL_WHOLE_FILE_H

#include <cstddef>
#include <string>
#include <sys/types.h>

class WholeFile {
public:
    // Writes `content` into a new file at `path`, which must not exist yet.
    // False, with errno set, when it could not.
    static bool WriteNew(const std::string& path, const std::string& content, mode_t mode);
    // Writes `content` over the file at `path` through a temporary file
    // beside it; false, with errno set, when it could not.
    static bool Replace(const std::string& path, const std::string& content, mode_t mode);
    // Reads what is left of `fd` into `text`: false when a read fails
    // (errno set) or there is more than `most` bytes (errno 0).
    static bool Read(int fd, size_t most, std::string* text);
};

#endif
