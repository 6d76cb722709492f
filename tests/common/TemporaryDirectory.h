// A fresh directory under /tmp for one test, removed with all it holds when
// the object goes.
#ifndef ZENTREL_TESTS_TEMPORARY_DIRECTORY_H
#define ZENTREL_TESTS_TEMPORARY_DIRECTORY_H

#include <string>

class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix = "zentrel-test");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    // Empty when the directory could not be made.
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

#endif
