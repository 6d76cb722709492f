/*
 * Keeps a message as a code and an ordered list of named, typed fields with their values. Data
 * holds the fields together with a name index and a GetInfo() cursor; it is made by the first add
 * or by decoding, and a message without it is empty. Typed adders and replacers turn their value
 * into bytes for AddData() or ReplaceData(), which check it; finders look the bytes up and copy,
 * point to or decode them. Nested messages are stored flattened. Small emptied Data objects wait
 * in a per-thread list for reuse.
 */
#include <Message.h>

#include <AppDefs.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include "kit/private/message/FlatFormat.h"
#include "kit/private/message/MessageDecoder.h"
#include "kit/private/message/MessageEncoder.h"
#include "kit/private/message/MessageField.h"
#include "kit/private/message/MessagePrinter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The public headers spell the codes as numbers; they are these characters.
static_assert(B_ANY_TYPE == 'ANYT' && B_BOOL_TYPE == 'BOOL' && B_CHAR_TYPE == 'CHAR' &&
              B_DOUBLE_TYPE == 'DBLE' && B_FLOAT_TYPE == 'FLOT' && B_INT8_TYPE == 'BYTE' &&
              B_INT16_TYPE == 'SHRT' && B_INT32_TYPE == 'LONG' && B_INT64_TYPE == 'LLNG' &&
              B_UINT8_TYPE == 'UBYT' && B_UINT16_TYPE == 'USHT' && B_UINT32_TYPE == 'ULNG' &&
              B_UINT64_TYPE == 'ULLG' && B_MESSAGE_TYPE == 'MSGG' && B_POINT_TYPE == 'BPNT' &&
              B_POINTER_TYPE == 'PNTR' && B_RAW_TYPE == 'RAWT' && B_RECT_TYPE == 'RECT' &&
              B_RGB_COLOR_TYPE == 'RGBC' && B_STRING_TYPE == 'CSTR');
// The same check for message codes: 0x5f515251 is the bytes 5f 51 52 51, the characters _QRQ. A
// number that does not spell its characters stops the build.
static_assert(B_QUIT_REQUESTED == '_QRQ' && B_READY_TO_RUN == '_RTR' && B_PULSE == '_PUL' &&
              B_MOUSE_DOWN == '_MDN' && B_MOUSE_UP == '_MUP' && B_MOUSE_MOVED == '_MMV' &&
              B_NO_REPLY == '_NRP');

using kit::MessageDecoder;
using kit::MessageEncoder;
using kit::MessageField;
using kit::MessagePrinter;

using namespace kit::flat;

namespace {

// What one thread keeps for BMessage::Data::Make. The flag outlives the
// list (it needs no destruction), so that messages destroyed after the
// thread's own objects do not touch the list.
thread_local bool tSpareGone = false;

// Holds at most 64 entries, each with room for at most 16 fields, so a thread keeps no more than
// 1024 empty field slots. Each thread has its own list, which therefore needs no lock.
template <typename Entry> struct SpareList {
    static constexpr size_t kKept = 64;
    static constexpr size_t kMaxFields = 16;
    // This body runs before `entries` is destroyed, so the flag is already set while the kept
    // objects are being freed.
    ~SpareList() { tSpareGone = true; }
    std::vector<std::unique_ptr<Entry>> entries;
};

} // namespace

// The fields in order, and once there are many, their positions by name, so
// that a message with thousands of fields is not scanned for each lookup.
struct BMessage::Data {
    // With 31 fields Find() still scans; with 32 it goes through the index.
    static constexpr size_t kIndexFrom = 32;

    // Names are compared in place, without measuring `name` first: most
    // differ in their first byte.
    const MessageField* Find(const char* name) const
    {
        if (fields.size() < kIndexFrom) {
            for (const MessageField& field : fields) {
                const std::string& own = field.Name();
                // strncmp() compares only as far as the field's own name reaches, so the character
                // after it must be checked too: a field "size" agrees with the first four
                // characters of "sizes", but name[4] is 's' and not the null, so it does not
                // match.
                if (own.c_str()[0] == name[0] && std::strncmp(own.c_str(), name, own.size()) == 0 &&
                    name[own.size()] == '\0')
                    return &field;
            }
            return nullptr;
        }
        // The sizes differ when the index was dropped or does not cover all fields; it is then
        // rebuilt whole from the current positions.
        if (byName.size() != fields.size()) {
            byName.clear();
            for (size_t i = 0; i < fields.size(); i++)
                byName.emplace(fields[i].Name(), i);
        }
        auto found = byName.find(std::string(name));
        return found == byName.end() ? nullptr : &fields[found->second];
    }
    // After a field was added at the end; any other change drops the index.
    void Appended()
    {
        // Extends only an index that covered every earlier field: with 40 fields indexed, the 41st
        // is entered at position 40. Any other index is left for Find() to rebuild.
        if (byName.size() + 1 == fields.size())
            byName.emplace(fields.back().Name(), fields.size() - 1);
    }

    // A Data with no field, one this thread emptied before when it can:
    // a stream of decoded messages then allocates only the messages.
    static std::unique_ptr<Data> Make();
    // Empties `data` and keeps it for Make, unless it is large.
    static void Recycle(std::unique_ptr<Data>& data);
    // The list is constructed on a thread's first call and destroyed when that thread ends.
    static SpareList<Data>& Spare()
    {
        thread_local SpareList<Data> spare;
        return spare;
    }

    std::vector<MessageField> fields;
    // Mutable, like the cursor below, because const lookups fill it: even a const call may write
    // to the message.
    mutable std::unordered_map<std::string, size_t> byName;
    // Where GetInfo last found a field: reading the fields of a type one
    // index after the other then resumes there instead of scanning from
    // the first field each time. Fields added at the end leave it right.
    struct Cursor {
        type_code type = 0;
        // Counts only the fields that match `type`, while `position` counts all fields. -1 means
        // that nothing is remembered and the scan begins at the first field.
        int32 index = -1;
        size_t position = 0;
    };
    mutable Cursor cursor;
};

std::unique_ptr<BMessage::Data> BMessage::Data::Make()
{
    // The flag has to be tested first: once it is set, the list that Spare() would return has been
    // destroyed.
    if (tSpareGone || Spare().entries.empty())
        return std::make_unique<Data>();
    SpareList<Data>& spare = Spare();
    // Recycle() has already emptied the fields and reset the cursor, so nothing needs clearing
    // here.
    std::unique_ptr<Data> data = std::move(spare.entries.back());
    spare.entries.pop_back();
    return data;
}

// Leaves `data` null on every path, whether it was freed or moved to the list; Unflatten() and
// MakeEmpty() rely on that.
void BMessage::Data::Recycle(std::unique_ptr<Data>& data)
{
    if (data == nullptr)
        return;
    // Capacity is tested and not size, because clear() keeps the memory: a message that once held
    // 50 fields would otherwise sit in the list at that size. An object with a filled index is
    // freed as well.
    if (tSpareGone || Spare().entries.size() >= SpareList<Data>::kKept ||
        data->fields.capacity() > SpareList<Data>::kMaxFields || !data->byName.empty()) {
        data.reset();
        return;
    }
    data->fields.clear();
    data->cursor = Cursor();
    Spare().entries.push_back(std::move(data));
}

namespace {

// Stands in for a null pointer with zero length, so that the checks and the field get a real
// address.
const char kNoBytes[1] = {0};
// Lets a message without Data be measured and written like one whose field list is empty.
const std::vector<MessageField> kNoFields;

bool TypeMatches(type_code wanted, type_code type)
{
    return wanted == B_ANY_TYPE || wanted == type;
}

// T must be as wide as the values of `type`, since sizeof(T) bytes are copied. memcpy() is used
// because the stored bytes need not be aligned for T. On failure *value keeps what it had.
template <typename T>
status_t FindPlain(const BMessage& message, const char* name, type_code type, int32 index, T* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    const void* data;
    ssize_t size;
    status_t status = message.FindData(name, type, index, &data, &size);
    if (status == B_OK)
        std::memcpy(value, data, sizeof(T));
    return status;
}

// The stored form of a point: x, then y, 8 bytes. It does not depend on how BPoint lays out its
// members.
struct PointValue {
    float xy[2];
};
// The stored form of a rectangle: left, top, right, bottom, 16 bytes.
struct RectValue {
    float ltrb[4];
};
// The stored form of a color: red, green, blue, alpha, one byte each.
struct ColorValue {
    uint8 rgba[4];
};

PointValue Pack(const BPoint& point)
{
    return {{point.x, point.y}};
}

RectValue Pack(const BRect& rect)
{
    return {{rect.left, rect.top, rect.right, rect.bottom}};
}

ColorValue Pack(const rgb_color& color)
{
    return {{color.red, color.green, color.blue, color.alpha}};
}

std::string FlattenToString(const BMessage& message, status_t* status)
{
    std::string flat;
    ssize_t size = message.FlattenedSize();
    // A negative size is an error code; it is passed on in *status, with an empty string as the
    // result.
    if (size < 0) {
        *status = status_t(size);
        return flat;
    }
    flat.resize(size_t(size));
    *status = message.Flatten(flat.data(), size);
    return flat;
}

} // namespace

BMessage::BMessage() : what(0) {}

BMessage::BMessage(uint32 code) : what(code) {}

// Copies deeply, so the two messages share no fields. The index and cursor are copied along and
// stay right, because the fields keep their positions.
BMessage::BMessage(const BMessage& other)
    : what(other.what), fData(other.fData ? std::make_unique<Data>(*other.fData) : nullptr)
{
}

// The source keeps its code but gives up its fields, and is an empty message afterwards.
BMessage::BMessage(BMessage&& other) noexcept = default;

BMessage& BMessage::operator=(const BMessage& other)
{
    if (this != &other) {
        what = other.what;
        fData = other.fData ? std::make_unique<Data>(*other.fData) : nullptr;
    }
    return *this;
}

BMessage& BMessage::operator=(BMessage&& other) noexcept = default;

// The fields go to the spare list of the thread that destroys the message, which need not be the
// thread that filled it.
BMessage::~BMessage()
{
    Data::Recycle(fData);
}

// #pragma mark - field lookup

const MessageField* BMessage::FieldNamed(const char* name) const
{
    return fData ? fData->Find(name) : nullptr;
}

// Runs the const lookup and casts its result back, which only undoes the const that as_const()
// added.
MessageField* BMessage::FieldNamed(const char* name)
{
    return const_cast<MessageField*>(std::as_const(*this).FieldNamed(name));
}

// Failures are told apart in this order: null name, unknown name, wrong type. *field is set even
// with B_BAD_TYPE, so callers use it only after B_OK.
status_t BMessage::Lookup(const char* name, type_code type, const MessageField** field) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    *field = FieldNamed(name);
    if (*field == nullptr)
        return B_NAME_NOT_FOUND;
    return TypeMatches(type, (*field)->Type()) ? B_OK : B_BAD_TYPE;
}

// The view refers to the field's value without copying it, so it must not be used after the field
// has changed.
status_t BMessage::LookupValue(const char* name, type_code type, int32 index,
                               std::string_view* value) const
{
    const MessageField* field;
    status_t status = Lookup(name, type, &field);
    if (status != B_OK)
        return status;
    if (!field->HasIndex(index))
        return B_BAD_INDEX;
    *value = field->ValueAt(index);
    return B_OK;
}

// #pragma mark - field information

status_t BMessage::GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
                           int32* countFound) const
{
    const char* name;
    status_t status = GetInfo(type, index, &name, typeFound, countFound);
    if (status == B_OK && nameFound != nullptr)
        *nameFound = const_cast<char*>(name);
    return status;
}

status_t BMessage::GetInfo(type_code type, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
    if (fData && index >= 0) {
        Data::Cursor& cursor = fData->cursor;
        // Resumes only for the same type and an equal or later index. With matching fields at
        // positions 0, 3 and 5, index 1 leaves the cursor at {type, 1, 3}. Index 2 then starts at
        // position 3 with `seen` at 1, passes that field and finds the one at 5; index 0 starts
        // over.
        const bool resume = cursor.index >= 0 && cursor.type == type && cursor.index <= index;
        int32 seen = resume ? cursor.index : 0;
        for (size_t i = resume ? cursor.position : 0; i < fData->fields.size(); i++) {
            const MessageField& field = fData->fields[i];
            if (!TypeMatches(type, field.Type()))
                continue;
            // Counts each matching field as it is passed; the one met when `seen` equals `index`
            // is the answer.
            if (seen++ < index)
                continue;
            cursor = {type, index, i};
            // Points into the field itself, so adding or removing fields can leave the caller's
            // pointer dangling.
            if (nameFound != nullptr)
                *nameFound = field.Name().c_str();
            if (typeFound != nullptr)
                *typeFound = field.Type();
            if (countFound != nullptr)
                *countFound = field.Count();
            return B_OK;
        }
    }
    // Without a field of this type, as in an empty message, the type is at fault. Otherwise the
    // index is, and that includes a negative one.
    return CountNames(type) == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    const MessageField* field;
    status_t status = Lookup(name, B_ANY_TYPE, &field);
    if (status != B_OK)
        return status;
    if (typeFound != nullptr)
        *typeFound = field->Type();
    if (countFound != nullptr)
        *countFound = field->Count();
    return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
    if (!fData)
        return 0;
    return int32(
        std::count_if(fData->fields.begin(), fData->fields.end(),
                      [type](const MessageField& f) { return TypeMatches(type, f.Type()); }));
}

bool BMessage::IsEmpty() const
{
    // Both cases occur: a new message has no Data, while RemoveName() can leave a Data without
    // fields.
    return !fData || fData->fields.empty();
}

void BMessage::PrintToStream() const
{
    MessagePrinter::Print(*this, stdout, 0);
}

// #pragma mark - removing

status_t BMessage::RemoveData(const char* name, int32 index)
{
    const MessageField* found;
    status_t status = Lookup(name, B_ANY_TYPE, &found);
    if (status != B_OK)
        return status;
    if (!found->HasIndex(index))
        return B_BAD_INDEX;
    // Taking the only value away removes the field as well, so that no name without values is left
    // behind.
    if (found->Count() > 1) {
        FieldNamed(name)->Remove(index);
        return B_OK;
    }
    return RemoveName(name);
}

status_t BMessage::RemoveName(const char* name)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    const MessageField* field = FieldNamed(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    // `field` points into the vector's storage, so its distance from data() is its position.
    fData->fields.erase(fData->fields.begin() + (field - fData->fields.data()));
    // Later fields move down by one, so that after removing position 2 the field at 3 is at 2.
    // Positions held in the index and the cursor would then be wrong.
    fData->byName.clear();
    fData->cursor = Data::Cursor();
    return B_OK;
}

status_t BMessage::MakeEmpty()
{
    // Drops the fields only; `what` keeps its value.
    Data::Recycle(fData);
    return B_OK;
}

// #pragma mark - flattening

ssize_t BMessage::FlattenedSize() const
{
    return MessageEncoder::FlattenedSize(fData ? fData->fields : kNoFields);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    ssize_t needed = FlattenedSize();
    if (needed < 0)
        return status_t(needed);
    // A larger buffer is accepted. The number of bytes in use is not returned, so the caller takes
    // it from FlattenedSize().
    if (buffer == nullptr || size < needed)
        return B_BAD_VALUE;
    MessageEncoder::Write(what, fData ? fData->fields : kNoFields, buffer);
    return B_OK;
}

status_t BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
    if (flatBuffer == nullptr || size < 0)
        return B_BAD_VALUE;
    uint32 decodedWhat;
    // Decoding goes into a separate Data, so bytes that fail to decode leave this message's code
    // and fields as they were.
    std::unique_ptr<Data> decoded = Data::Make();
    const status_t status =
        MessageDecoder::Decode(flatBuffer, size_t(size), 0, &decodedWhat, &decoded->fields);
    if (status != B_OK) {
        Data::Recycle(decoded);
        return status;
    }
    what = decodedWhat;
    Data::Recycle(fData);
    // Recycle() leaves `decoded` null, so the move below gives a message without fields no Data at
    // all.
    if (decoded->fields.empty())
        Data::Recycle(decoded);
    fData = std::move(decoded);
    return B_OK;
}

// #pragma mark - adding

status_t BMessage::CreateField(const char* name, type_code type, ssize_t numBytes, bool isFixedSize,
                               MessageField** field)
{
    if (std::strlen(name) > kMaxNameLength)
        return B_BAD_VALUE;
    TypeRule rule = RuleFor(type);
    size_t itemSize = 0;
    // The type alone sets the size for fixed and local kinds. For the raw kind the first value
    // does, if the caller asks for it: a fixed 12-byte value makes a field of 12-byte items. In
    // every other case 0 stands for values of varying length.
    if (rule.kind == TypeKind::Fixed || rule.kind == TypeKind::Local)
        itemSize = rule.size;
    else if (rule.kind == TypeKind::Raw && isFixedSize)
        itemSize = size_t(numBytes);
    // An item size of 0 already means varying length, so a fixed size of 0 could not be told from
    // it.
    if (rule.kind == TypeKind::Raw && isFixedSize && numBytes == 0)
        return B_BAD_VALUE;
    if (!fData) {
        fData = Data::Make();
        const size_t kInitialFields = 4;
        // Makes room for the first four fields at once; it does nothing when a reused Data already
        // has that much.
        fData->fields.reserve(kInitialFields);
    }
    *field = &fData->fields.emplace_back(name, type, itemSize);
    fData->Appended();
    return B_OK;
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 count)
{
    if (name == nullptr || numBytes < 0 || (data == nullptr && numBytes > 0))
        return B_BAD_VALUE;
    if (RuleFor(type).kind == TypeKind::Invalid)
        return B_BAD_TYPE;
    const char* bytes = data != nullptr ? static_cast<const char*>(data) : kNoBytes;
    // Checked before any field is created, so that a refused value cannot leave a new, empty field
    // behind.
    if (!MessageDecoder::IsValidValue(type, bytes, size_t(numBytes), 0))
        return B_BAD_VALUE;
    MessageField* field = FieldNamed(name);
    if (field == nullptr) {
        status_t status = CreateField(name, type, numBytes, isFixedSize, &field);
        if (status != B_OK)
            return status;
        // `count` is the caller's guess of the values to come: trusted only
        // so far, so that a wild guess cannot ask for huge memory.
        const int32 kMaxReserved = 1024;
        // Used only when the field is new. A count of 5000 reserves 1024 values; the later ones
        // make the field grow as they come.
        if (count > 1)
            field->Reserve(std::min(count, kMaxReserved), size_t(numBytes));
    } else if (field->Type() != type) {
        // All values under one name share one type; adding an int32 to a field of floats fails.
        return B_BAD_TYPE;
    } else if (field->IsFixedSize() && field->ItemSize() != size_t(numBytes)) {
        // `isFixedSize` counts only when the field is created. After that the field decides: one
        // with 12-byte items refuses a value of 8 bytes.
        return B_BAD_VALUE;
    }
    field->Append(bytes, size_t(numBytes));
    return B_OK;
}

status_t BMessage::AddString(const char* name, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // The ending null is stored too, so "abc" takes 4 bytes. FindString() hands out a pointer to
    // these bytes and depends on that null.
    return AddData(name, B_STRING_TYPE, string, ssize_t(std::strlen(string) + 1), false);
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
    return AddData(name, B_INT8_TYPE, &value, sizeof value);
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
    return AddData(name, B_INT16_TYPE, &value, sizeof value);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return AddData(name, B_INT32_TYPE, &value, sizeof value);
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
    return AddData(name, B_INT64_TYPE, &value, sizeof value);
}

status_t BMessage::AddBool(const char* name, bool value)
{
    // Stored as one byte, 0 or 1, whatever size the compiler gives bool.
    uint8 byte = value ? 1 : 0;
    return AddData(name, B_BOOL_TYPE, &byte, sizeof byte);
}

status_t BMessage::AddFloat(const char* name, float value)
{
    return AddData(name, B_FLOAT_TYPE, &value, sizeof value);
}

status_t BMessage::AddDouble(const char* name, double value)
{
    return AddData(name, B_DOUBLE_TYPE, &value, sizeof value);
}

status_t BMessage::AddPoint(const char* name, const BPoint& point)
{
    PointValue value = Pack(point);
    return AddData(name, B_POINT_TYPE, &value, sizeof value);
}

status_t BMessage::AddRect(const char* name, const BRect& rect)
{
    RectValue value = Pack(rect);
    return AddData(name, B_RECT_TYPE, &value, sizeof value);
}

status_t BMessage::AddColor(const char* name, const rgb_color& color)
{
    ColorValue value = Pack(color);
    return AddData(name, B_RGB_COLOR_TYPE, &value, sizeof value);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
    // Stores the address itself and not what it points to, so the value means something only
    // within this process.
    return AddData(name, B_POINTER_TYPE, &pointer, sizeof pointer);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    status_t status;
    // Takes a snapshot: changes made to *message afterwards do not reach the stored copy.
    std::string flat = FlattenToString(*message, &status);
    if (status != B_OK)
        return status;
    return AddData(name, B_MESSAGE_TYPE, flat.data(), ssize_t(flat.size()), false);
}

// #pragma mark - finding

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    // A null `data` is refused, while a null `numBytes` only means that the caller does not want
    // the size.
    if (data == nullptr)
        return B_BAD_VALUE;
    std::string_view value;
    status_t status = LookupValue(name, type, index, &value);
    if (status != B_OK)
        return status;
    *data = value.data();
    if (numBytes != nullptr)
        *numBytes = ssize_t(value.size());
    return B_OK;
}

status_t BMessage::FindArray(const char* name, type_code type, const void** data,
                             int32* count) const
{
    const MessageField* field;
    const status_t status = Lookup(name, type, &field);
    if (status != B_OK)
        return status;
    // Only items of one size can be walked as an array. The item size is not returned; the caller
    // has to know it from the type.
    if (!field->IsFixedSize())
        return B_BAD_TYPE;
    *data = field->Bytes().data();
    *count = field->Count();
    return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    if (string == nullptr)
        return B_BAD_VALUE;
    std::string_view value;
    status_t status = LookupValue(name, B_STRING_TYPE, index, &value);
    // The caller gets a pointer to the stored bytes, not a copy, and must not free it or use it
    // after the field has changed.
    if (status == B_OK)
        *string = value.data();
    return status;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

const char* BMessage::FindString(const char* name, int32 index) const
{
    const char* string = nullptr;
    // A missing name, another type and a bad index all give null here; the overloads that return a
    // status tell them apart.
    return FindString(name, index, &string) == B_OK ? string : nullptr;
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
    return FindPlain(*this, name, B_INT8_TYPE, index, value);
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
    return FindInt8(name, 0, value);
}

status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
    return FindPlain(*this, name, B_INT16_TYPE, index, value);
}

status_t BMessage::FindInt16(const char* name, int16* value) const
{
    return FindInt16(name, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    return FindPlain(*this, name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
    return FindInt32(name, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
    return FindPlain(*this, name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
    return FindInt64(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    uint8 byte;
    if (value == nullptr)
        return B_BAD_VALUE;
    // Read as a byte and not straight into a bool, so that any nonzero value becomes true.
    status_t status = FindPlain(*this, name, B_BOOL_TYPE, index, &byte);
    if (status == B_OK)
        *value = byte != 0;
    return status;
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
    return FindPlain(*this, name, B_FLOAT_TYPE, index, value);
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
    return FindFloat(name, 0, value);
}

status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
    return FindPlain(*this, name, B_DOUBLE_TYPE, index, value);
}

status_t BMessage::FindDouble(const char* name, double* value) const
{
    return FindDouble(name, 0, value);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
    PointValue value;
    if (point == nullptr)
        return B_BAD_VALUE;
    // Read into a local value first, so that *point changes only on success.
    status_t status = FindPlain(*this, name, B_POINT_TYPE, index, &value);
    if (status == B_OK)
        point->Set(value.xy[0], value.xy[1]);
    return status;
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
    return FindPoint(name, 0, point);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
    RectValue value;
    if (rect == nullptr)
        return B_BAD_VALUE;
    status_t status = FindPlain(*this, name, B_RECT_TYPE, index, &value);
    // The floats lie in the order that BRect's constructor takes them: left, top, right, bottom.
    if (status == B_OK)
        *rect = BRect(value.ltrb[0], value.ltrb[1], value.ltrb[2], value.ltrb[3]);
    return status;
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
    return FindRect(name, 0, rect);
}

status_t BMessage::FindColor(const char* name, int32 index, rgb_color* color) const
{
    ColorValue value;
    if (color == nullptr)
        return B_BAD_VALUE;
    status_t status = FindPlain(*this, name, B_RGB_COLOR_TYPE, index, &value);
    if (status == B_OK)
        *color = {value.rgba[0], value.rgba[1], value.rgba[2], value.rgba[3]};
    return status;
}

status_t BMessage::FindColor(const char* name, rgb_color* color) const
{
    return FindColor(name, 0, color);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
    // Copies out the stored address; a null `pointer` is refused inside FindPlain().
    return FindPlain(*this, name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
    return FindPointer(name, 0, pointer);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    std::string_view value;
    status_t status = LookupValue(name, B_MESSAGE_TYPE, index, &value);
    if (status != B_OK)
        return status;
    // Decodes a separate message, so changes to it do not reach the stored one until
    // ReplaceMessage() puts it back. If decoding fails, *message stays as it was.
    return message->Unflatten(value.data(), ssize_t(value.size()));
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

// #pragma mark - replacing

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
    // B_ANY_TYPE would match whatever field Lookup() finds, but it does not say by which type's
    // rules the new bytes are to be checked.
    if (type == B_ANY_TYPE || numBytes < 0 || (data == nullptr && numBytes > 0))
        return B_BAD_VALUE;
    const MessageField* found;
    status_t status = Lookup(name, type, &found);
    if (status != B_OK)
        return status;
    // Replacing never adds: the index must already hold a value.
    if (!found->HasIndex(index))
        return B_BAD_INDEX;
    const char* bytes = data != nullptr ? static_cast<const char*>(data) : kNoBytes;
    // All checks come before Replace(), so a refused value leaves the old one in place. Fixed-size
    // fields also keep their item size.
    if (!MessageDecoder::IsValidValue(type, bytes, size_t(numBytes), 0) ||
        (found->IsFixedSize() && found->ItemSize() != size_t(numBytes)))
        return B_BAD_VALUE;
    // `found` is const, so the field is looked up again for writing.
    FieldNamed(name)->Replace(index, bytes, size_t(numBytes));
    return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // Counts the ending null, as AddString() does.
    return ReplaceData(name, B_STRING_TYPE, index, string, ssize_t(std::strlen(string) + 1));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceInt8(const char* name, int32 index, int8 value)
{
    return ReplaceData(name, B_INT8_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
    return ReplaceInt8(name, 0, value);
}

status_t BMessage::ReplaceInt16(const char* name, int32 index, int16 value)
{
    return ReplaceData(name, B_INT16_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceInt16(const char* name, int16 value)
{
    return ReplaceInt16(name, 0, value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    return ReplaceData(name, B_INT32_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
    return ReplaceInt32(name, 0, value);
}

status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
    return ReplaceData(name, B_INT64_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
    return ReplaceInt64(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
    // The same one-byte form that AddBool() stores.
    uint8 byte = value ? 1 : 0;
    return ReplaceData(name, B_BOOL_TYPE, index, &byte, sizeof byte);
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
    return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceFloat(const char* name, int32 index, float value)
{
    return ReplaceData(name, B_FLOAT_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
    return ReplaceFloat(name, 0, value);
}

status_t BMessage::ReplaceDouble(const char* name, int32 index, double value)
{
    return ReplaceData(name, B_DOUBLE_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceDouble(const char* name, double value)
{
    return ReplaceDouble(name, 0, value);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, const BPoint& point)
{
    // Packed as in AddPoint(), so that FindPoint() reads a replaced value the same way as an added
    // one.
    PointValue value = Pack(point);
    return ReplaceData(name, B_POINT_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplacePoint(const char* name, const BPoint& point)
{
    return ReplacePoint(name, 0, point);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, const BRect& rect)
{
    RectValue value = Pack(rect);
    return ReplaceData(name, B_RECT_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceRect(const char* name, const BRect& rect)
{
    return ReplaceRect(name, 0, rect);
}

status_t BMessage::ReplaceColor(const char* name, int32 index, const rgb_color& color)
{
    ColorValue value = Pack(color);
    return ReplaceData(name, B_RGB_COLOR_TYPE, index, &value, sizeof value);
}

status_t BMessage::ReplaceColor(const char* name, const rgb_color& color)
{
    return ReplaceColor(name, 0, color);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
    // The address of the parameter is passed, so that the pointer's own bytes are stored.
    return ReplaceData(name, B_POINTER_TYPE, index, &pointer, sizeof pointer);
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
    return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    status_t status;
    // Flattened before the field is touched, so a message that cannot be flattened leaves the old
    // value in place.
    std::string flat = FlattenToString(*message, &status);
    if (status != B_OK)
        return status;
    return ReplaceData(name, B_MESSAGE_TYPE, index, flat.data(), ssize_t(flat.size()));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    return ReplaceMessage(name, 0, message);
}

// #pragma mark - testing for values

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    std::string_view value;
    // Does the full lookup and drops the value: a null or unknown name, another type and a bad
    // index all answer false.
    return LookupValue(name, type, index, &value) == B_OK;
}

bool BMessage::HasString(const char* name, int32 index) const
{
    return HasData(name, B_STRING_TYPE, index);
}

bool BMessage::HasInt8(const char* name, int32 index) const
{
    return HasData(name, B_INT8_TYPE, index);
}

bool BMessage::HasInt16(const char* name, int32 index) const
{
    // The typed tests differ only in the type they pass on, which must match exactly: a name that
    // holds an int32 answers false here.
    return HasData(name, B_INT16_TYPE, index);
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
    return HasData(name, B_INT32_TYPE, index);
}

bool BMessage::HasInt64(const char* name, int32 index) const
{
    return HasData(name, B_INT64_TYPE, index);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
    return HasData(name, B_BOOL_TYPE, index);
}

bool BMessage::HasFloat(const char* name, int32 index) const
{
    return HasData(name, B_FLOAT_TYPE, index);
}

bool BMessage::HasDouble(const char* name, int32 index) const
{
    return HasData(name, B_DOUBLE_TYPE, index);
}

bool BMessage::HasPoint(const char* name, int32 index) const
{
    return HasData(name, B_POINT_TYPE, index);
}

bool BMessage::HasRect(const char* name, int32 index) const
{
    return HasData(name, B_RECT_TYPE, index);
}

bool BMessage::HasColor(const char* name, int32 index) const
{
    return HasData(name, B_RGB_COLOR_TYPE, index);
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
    return HasData(name, B_POINTER_TYPE, index);
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
    // Shows only that a message value is stored under the name; it is not decoded, as
    // FindMessage() would do.
    return HasData(name, B_MESSAGE_TYPE, index);
}
