/*
 * Makes a unique directory with mkdtemp and removes it recursively at the end; an empty fPath
 * means none was made.
 */
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

TemporaryDirectory::TemporaryDirectory(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr)
        fPath = name.data();
}

TemporaryDirectory::~TemporaryDirectory()
{
    if (fPath.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
}
