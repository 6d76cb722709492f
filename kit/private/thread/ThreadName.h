// Names for the kit's threads, so that top -H and profilers tell them apart.
#ifndef KIT_PRIVATE_THREAD_THREAD_NAME_H
#define KIT_PRIVATE_THREAD_THREAD_NAME_H

#include <string>

namespace kit {

// Names the calling thread; the system keeps the first 15 bytes.
void NameThisThread(const std::string& name);
// "<program>-<role>", the program being this process's own (zentrel-app).
std::string ProgramThreadName(const char* role);

} // namespace kit

#endif
