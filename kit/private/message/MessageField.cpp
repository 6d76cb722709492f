/*
 * Keeps the values of one field back to back in fBytes. Fixed-size values are found by
 * multiplying; for others fStarts holds where each value but the first begins, so a single value
 * needs no entry. Append, Replace and Remove keep fStarts in step with fBytes, and an index passed
 * in must be that of an existing value.
 */
#include "kit/private/message/MessageField.h"

#include <algorithm>

namespace kit {

MessageField::MessageField(std::string_view name, type_code type, size_t itemSize)
    : fName(name), fType(type), fItemSize(itemSize)
{
}

std::string_view MessageField::ValueAt(int32 index) const
{
    size_t start = StartOf(index);
    return std::string_view(fBytes).substr(start, EndOf(index) - start);
}

void MessageField::Reserve(int32 count, size_t bytesPerValue)
{
    fBytes.reserve(fBytes.size() + size_t(count) * bytesPerValue);
    if (!IsFixedSize())
        fStarts.reserve(fStarts.size() + size_t(count));
}

void MessageField::Append(const void* data, size_t size)
{
    // Values of 3, 2 and 4 bytes leave 3 and 5 in fStarts.
    if (!IsFixedSize() && fCount > 0)
        fStarts.push_back(fBytes.size());
    fBytes.append(static_cast<const char*>(data), size);
    fCount++;
}

void MessageField::AppendRun(const char* block, int32 count)
{
    // Records no starts, so it is for fixed-size fields only.
    fBytes.append(block, size_t(count) * fItemSize);
    fCount += count;
}

void MessageField::Replace(int32 index, const void* data, size_t size)
{
    size_t start = StartOf(index);
    size_t oldSize = EndOf(index) - start;
    fBytes.replace(start, oldSize, static_cast<const char*>(data), size);
    // Entry `index` is the start of the value after this one, so only later values move.
    ShiftStarts(size_t(index), ptrdiff_t(size) - ptrdiff_t(oldSize));
}

void MessageField::Remove(int32 index)
{
    size_t start = StartOf(index);
    size_t size = EndOf(index) - start;
    fBytes.erase(start, size);
    if (!IsFixedSize() && !fStarts.empty()) {
        // The start of value `index` goes; for value 0 that of the second,
        // which becomes the first and starts at 0.
        size_t entry = size_t(std::max(index - 1, 0));
        fStarts.erase(fStarts.begin() + ptrdiff_t(entry));
        // With starts 3 and 5, removing value 1 (2 bytes) erases the 3 and turns the 5 into 3.
        ShiftStarts(entry, -ptrdiff_t(size));
    }
    // Lowered last, because EndOf above needs the old count to recognise the last value.
    fCount--;
}

size_t MessageField::StartOf(int32 index) const
{
    if (IsFixedSize())
        return size_t(index) * fItemSize;
    return index == 0 ? 0 : fStarts[size_t(index) - 1];
}

size_t MessageField::EndOf(int32 index) const
{
    if (IsFixedSize())
        return size_t(index + 1) * fItemSize;
    return index + 1 < fCount ? fStarts[size_t(index)] : fBytes.size();
}

// Moves the value starts kept from `firstEntry` on by `delta` bytes.
void MessageField::ShiftStarts(size_t firstEntry, ptrdiff_t delta)
{
    if (IsFixedSize())
        return;
    for (size_t i = firstEntry; i < fStarts.size(); i++)
        fStarts[i] = size_t(ptrdiff_t(fStarts[i]) + delta);
}

} // namespace kit
