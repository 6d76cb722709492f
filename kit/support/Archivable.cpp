/*
 * Stores an object's class name in an archive and later turns that name back into a call that
 * rebuilds the object. Archiving writes the demangled dynamic type; rebuilding mangles the stored
 * name into the symbol of a static Instantiate function and looks it up with dlsym. No table of
 * classes is kept, so both directions must agree on how a name is spelled.
 */
#include <Archivable.h>

#include <Message.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

const size_t kMaxClassNameLength = 256;

bool IsIdentifier(std::string_view name)
{
    // Empty parts fail here, which rejects names such as "ns::" and "::Widget".
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// The mangled name of `<className>::Instantiate(BMessage*)`, or "" when the
// class name is not one or more identifiers joined by "::".
std::string InstantiateSymbol(std::string_view className)
{
    if (className.size() > kMaxClassNameLength)
        return "";
    std::string symbol = "_ZN";
    while (true) {
        size_t end = className.find("::");
        std::string_view part = className.substr(0, end);
        if (!IsIdentifier(part))
            return "";
        // Each part becomes its length and its text: "ns::Widget" gives "_ZN2ns6Widget", and the
        // ending below completes "_ZN2ns6Widget11InstantiateEP8BMessage".
        symbol += std::to_string(part.size());
        symbol += part;
        if (end == std::string_view::npos)
            break;
        className.remove_prefix(end + 2);
    }
    return symbol + "11InstantiateEP8BMessage";
}

std::string DemangledName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace

BArchivable::BArchivable() = default;

BArchivable::BArchivable(BMessage*) {}

BArchivable::~BArchivable() = default;

status_t BArchivable::Archive(BMessage* into, bool) const
{
    if (into == nullptr)
        return B_BAD_VALUE;
    // The class is polymorphic, so typeid of the dereferenced object gives the subclass even when
    // the subclass calls this base version.
    return into->AddString("class", DemangledName(typeid(*this)).c_str());
}

status_t BArchivable::Perform(uint32, void*)
{
    return B_ERROR;
}

instantiation_func find_instantiation_func(const char* className)
{
    if (className == nullptr)
        return nullptr;
    std::string symbol = InstantiateSymbol(className);
    if (symbol.empty())
        return nullptr;
    // The program itself, and the libraries loaded with it.
    void* program = dlopen(nullptr, RTLD_LAZY);
    if (program == nullptr)
        return nullptr;
    void* function = dlsym(program, symbol.c_str());
    // This gives up only the handle; the program stays loaded, so the address found remains valid.
    dlclose(program);
    // The symbol does not encode a return type, so the lookup cannot check it: Instantiate must
    // really return BArchivable* for this cast to hold.
    return reinterpret_cast<instantiation_func>(function);
}

BArchivable* instantiate_object(BMessage* archive)
{
    const char* className;
    if (archive == nullptr || archive->FindString("class", &className) != B_OK)
        return nullptr;
    instantiation_func instantiate = find_instantiation_func(className);
    return instantiate != nullptr ? instantiate(archive) : nullptr;
}

bool validate_instantiation(BMessage* archive, const char* className)
{
    if (archive == nullptr || className == nullptr)
        return false;
    const char* name;
    // An index past the last value makes FindString fail and ends the loop.
    for (int32 i = 0; archive->FindString("class", i, &name) == B_OK; i++) {
        if (std::strcmp(name, className) == 0)
            return true;
    }
    return false;
}
