/*
 * Returns a closure that holds its own copy of the program's name.
 */
#include "Notes.h"

#include <cstdio>

namespace tools {

Writer NotesOf(std::string program)
{
    return [program = std::move(program)](const std::string& line) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
    };
}

} // namespace tools
