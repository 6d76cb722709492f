// One named field of a BMessage: a type and one or more values.
//
// The values lie back to back in one byte string. A fixed-size field needs
// nothing else; a variable-size field also keeps where each value after the
// first starts. std::string serves as the byte buffer because its inline
// storage holds a few bytes (one float, a short string) without allocating.
#ifndef KIT_PRIVATE_MESSAGE_MESSAGE_FIELD_H
#define KIT_PRIVATE_MESSAGE_MESSAGE_FIELD_H

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

namespace kit {

class MessageField {
public:
    // itemSize is the size of every value of a fixed-size field, 0 otherwise.
    MessageField(std::string_view name, type_code type, size_t itemSize);

    const std::string& Name() const { return fName; }
    type_code Type() const { return fType; }
    bool IsFixedSize() const { return fItemSize != 0; }
    size_t ItemSize() const { return fItemSize; }
    int32 Count() const { return fCount; }
    bool HasIndex(int32 index) const { return index >= 0 && index < fCount; }
    // All values, back to back.
    const std::string& Bytes() const { return fBytes; }

    // The value at a valid index.
    std::string_view ValueAt(int32 index) const;

    void Reserve(int32 count, size_t bytesPerValue);
    void Append(const void* data, size_t size);
    // Appends `count` values of a fixed-size field from one block.
    void AppendRun(const char* block, int32 count);
    void Replace(int32 index, const void* data, size_t size);
    void Remove(int32 index);

private:
    size_t StartOf(int32 index) const;
    size_t EndOf(int32 index) const;
    void ShiftStarts(size_t firstEntry, ptrdiff_t delta);

    std::string fName;
    type_code fType;
    size_t fItemSize;
    int32 fCount = 0;
    std::string fBytes;
    std::vector<size_t> fStarts; // variable-size only: start of value i + 1 at i
};

} // namespace kit

#endif
