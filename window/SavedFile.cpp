/*
 * Writes content to a new file in the user's documents or home folder. Save composes the name,
 * writes a temporary file in the same folder, then claims a final name with link(), which fails
 * when that name exists. The temporary name is then unlinked, while the linked one keeps the data.
 */
#include "SavedFile.h"

#include "WholeFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kLongestId = 64;
const int kMostTries = 100;

bool IsFolder(const char* path)
{
    struct stat info;
    return path != nullptr && *path != '\0' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string SavedFile::Folder()
{
    for (const char* name : {"XDG_DOCUMENTS_DIR", "HOME"}) {
        const char* folder = std::getenv(name);
        if (IsFolder(folder))
            return folder;
    }
    return "";
}

// Works byte by byte: a '/' becomes '_', so an id cannot lead into another folder, and a two-byte
// UTF-8 character becomes two underscores.
std::string SavedFile::SafeName(const std::string& id)
{
    std::string safe;
    for (char c : id.substr(0, kLongestId)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        safe += plain ? c : '_';
    }
    if (safe.empty())
        return "window";
    // No hidden file, and nothing an option parser could take for an option.
    if (safe[0] == '.' || safe[0] == '-')
        safe[0] = '_';
    return safe;
}

std::string SavedFile::FileName(const std::string& id, std::time_t when, const char* extension)
{
    char stamp[32];
    std::tm local;
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return "zentrel-" + SafeName(id) + "-" + stamp + "." + extension;
}

std::string SavedFile::Save(const std::string& id, const char* extension,
                            const std::string& content, std::string* error)
{
    const std::string folder = Folder();
    if (folder.empty()) {
        *error = "neither $XDG_DOCUMENTS_DIR nor $HOME is a folder";
        return "";
    }
    const std::string name = FileName(id, std::time(nullptr), extension);
    // Cuts off the dot and the extension, so that a number can go before them, as in "-2.csv".
    const std::string stem = folder + "/" + name.substr(0, name.size() - strlen(extension) - 1);
    // In the target folder because a hard link cannot cross file systems; the process id keeps two
    // viewers apart.
    const std::string temporary = folder + "/." + name + "." + std::to_string(getpid()) + ".tmp";
    if (!WholeFile::WriteNew(temporary, content, 0644)) {
        *error = temporary + ": " + strerror(errno);
        unlink(temporary.c_str());
        return "";
    }
    std::string path;
    for (int attempt = 1; attempt <= kMostTries && path.empty(); attempt++) {
        const std::string candidate =
            stem + (attempt > 1 ? "-" + std::to_string(attempt) : "") + "." + extension;
        // Only a taken name is worth another try; other errors end the loop.
        if (link(temporary.c_str(), candidate.c_str()) == 0)
            path = candidate;
        else if (errno != EEXIST)
            break;
    }
    // The reason comes from the last link(), so it has to be read before unlink can change errno.
    if (path.empty())
        *error = stem + "." + extension + ": " + strerror(errno);
    unlink(temporary.c_str());
    return path;
}
