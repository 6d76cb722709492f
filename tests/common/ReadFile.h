// The whole content of a file, for tests; empty when it cannot be read.
#ifndef ZENTREL_TESTS_READ_FILE_H
#define ZENTREL_TESTS_READ_FILE_H

#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif
