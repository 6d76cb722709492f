// A client program's notes on standard error, each one line after the
// program's name: "zentrel-scrape: the viewer has gone; ...".
#ifndef ZENTREL_TOOLS_NOTES_H
#define ZENTREL_TOOLS_NOTES_H

#include <functional>
#include <string>

namespace tools {

using Writer = std::function<void(const std::string& line)>;

// The writer of `program`'s notes, each line with its newline added.
Writer NotesOf(std::string program);

} // namespace tools

#endif
