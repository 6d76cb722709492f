// SavedFile: how the viewer keeps what a window holds. Files are named
// zentrel-<id>-<YYYYmmdd-HHMMSS>.<extension> (the id reduced to letters,
// digits, '.', '_' and '-'; "-2", "-3"... added when the name is taken) in
// $XDG_DOCUMENTS_DIR, else the home directory. A file is written whole to a
// temporary file beside it and then linked into place, so that nobody sees
// half a file and no file is ever replaced.
#ifndef ZENTREL_SAVED_FILE_H
#define ZENTREL_SAVED_FILE_H

#include <ctime>
#include <string>

class SavedFile {
public:
    // The folder files go to; empty when there is none.
    static std::string Folder();
    // The id as a part of a file name.
    static std::string SafeName(const std::string& id);
    // The file name without folder and without the "-2" of a taken name.
    static std::string FileName(const std::string& id, std::time_t when, const char* extension);

    // Writes `content` into the folder; the path written, or empty with the
    // reason in `error`.
    static std::string Save(const std::string& id, const char* extension,
                            const std::string& content, std::string* error);
};

#endif
