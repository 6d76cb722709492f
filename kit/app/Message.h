// BMessage: a command code and any number of named, typed, indexed fields.
//
// Fields keep the order of their first Add. Each field has one type; adding a
// value of another type under an existing name fails with B_BAD_TYPE, and so
// does a Find of the wrong type. A Find past the last value is B_BAD_INDEX, of
// a missing name B_NAME_NOT_FOUND. Removing the last value removes the field.
//
// A message can be flattened into a self-contained byte string and rebuilt
// from one (docs/wire-format.md). Pointer fields stay in their process: a
// message that holds one cannot be flattened.
//
// A BMessage is a plain value: not thread-safe, copyable, movable.
#ifndef KIT_MESSAGE_H
#define KIT_MESSAGE_H

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <string_view>

class BPoint;
class BRect;
struct rgb_color;
namespace kit {
class MessageField;
}

class BMessage {
public:
    uint32 what;

    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage(BMessage&& other) noexcept;
    BMessage& operator=(const BMessage& other);
    BMessage& operator=(BMessage&& other) noexcept;
    virtual ~BMessage();

    // Field information.
    // The index-th field of `type` (B_ANY_TYPE: of any type), in message order.
    status_t GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
                     int32* countFound = nullptr) const;
    status_t GetInfo(type_code type, int32 index, const char** nameFound, type_code* typeFound,
                     int32* countFound = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
    int32 CountNames(type_code type) const;
    bool IsEmpty() const;
    void PrintToStream() const;

    status_t RemoveData(const char* name, int32 index = 0);
    status_t RemoveName(const char* name);
    status_t MakeEmpty();

    // Flattening; the format is docs/wire-format.md. FlattenedSize() is the
    // number of bytes that Flatten writes, or B_BAD_TYPE when a field holds
    // pointers, B_BAD_VALUE when the message is above the format's maximum.
    // Unflatten replaces `what` and every field, or changes nothing and
    // returns B_BAD_DATA when the bytes are not exactly one valid message.
    ssize_t FlattenedSize() const;
    status_t Flatten(char* buffer, ssize_t size) const;
    status_t Unflatten(const char* flatBuffer, ssize_t size);

    // Adding values; each appends one value at the end of its field. A value
    // must fit its type: the type's size for fixed-size types, 0 or 1 for a
    // bool, a NUL-terminated string without NUL inside, a valid flattened
    // message (nested at most 32 deep); else B_BAD_VALUE. The type codes are
    // those of TypeConstants.h except B_ANY_TYPE (else B_BAD_TYPE). A null
    // name is B_BAD_VALUE; names are at most 65535 bytes. AddMessage keeps
    // the message flattened, so one that holds a pointer cannot be added.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool isFixedSize = true, int32 count = 1);
    status_t AddString(const char* name, const char* string);
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddBool(const char* name, bool value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddPoint(const char* name, const BPoint& point);
    status_t AddRect(const char* name, const BRect& rect);
    status_t AddColor(const char* name, const rgb_color& color);
    status_t AddPointer(const char* name, const void* pointer);
    status_t AddMessage(const char* name, const BMessage* message);

    // Finding values. `data` stays valid until the message changes.
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    // Kit extension: every value of a fixed-size field in one call, `*count`
    // values of the type's size back to back from `*data` (not aligned),
    // valid until the message changes. B_BAD_TYPE for a variable-size field.
    status_t FindArray(const char* name, type_code type, const void** data, int32* count) const;
    status_t FindString(const char* name, int32 index, const char** string) const;
    status_t FindString(const char* name, const char** string) const;
    // The string, or null when there is none of that name, type and index.
    const char* FindString(const char* name, int32 index = 0) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt8(const char* name, int8* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt16(const char* name, int16* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindPoint(const char* name, int32 index, BPoint* point) const;
    status_t FindPoint(const char* name, BPoint* point) const;
    status_t FindRect(const char* name, int32 index, BRect* rect) const;
    status_t FindRect(const char* name, BRect* rect) const;
    status_t FindColor(const char* name, int32 index, rgb_color* color) const;
    status_t FindColor(const char* name, rgb_color* color) const;
    status_t FindPointer(const char* name, int32 index, void** pointer) const;
    status_t FindPointer(const char* name, void** pointer) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;
    status_t FindMessage(const char* name, BMessage* message) const;

    // Replacing the value at an index (0 when not given) of an existing field.
    status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                         ssize_t numBytes);
    status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
    status_t ReplaceString(const char* name, int32 index, const char* string);
    status_t ReplaceString(const char* name, const char* string);
    status_t ReplaceInt8(const char* name, int32 index, int8 value);
    status_t ReplaceInt8(const char* name, int8 value);
    status_t ReplaceInt16(const char* name, int32 index, int16 value);
    status_t ReplaceInt16(const char* name, int16 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt64(const char* name, int32 index, int64 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceBool(const char* name, int32 index, bool value);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceFloat(const char* name, int32 index, float value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceDouble(const char* name, int32 index, double value);
    status_t ReplaceDouble(const char* name, double value);
    status_t ReplacePoint(const char* name, int32 index, const BPoint& point);
    status_t ReplacePoint(const char* name, const BPoint& point);
    status_t ReplaceRect(const char* name, int32 index, const BRect& rect);
    status_t ReplaceRect(const char* name, const BRect& rect);
    status_t ReplaceColor(const char* name, int32 index, const rgb_color& color);
    status_t ReplaceColor(const char* name, const rgb_color& color);
    status_t ReplacePointer(const char* name, int32 index, const void* pointer);
    status_t ReplacePointer(const char* name, const void* pointer);
    status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
    status_t ReplaceMessage(const char* name, const BMessage* message);

    bool HasData(const char* name, type_code type, int32 index = 0) const;
    bool HasString(const char* name, int32 index = 0) const;
    bool HasInt8(const char* name, int32 index = 0) const;
    bool HasInt16(const char* name, int32 index = 0) const;
    bool HasInt32(const char* name, int32 index = 0) const;
    bool HasInt64(const char* name, int32 index = 0) const;
    bool HasBool(const char* name, int32 index = 0) const;
    bool HasFloat(const char* name, int32 index = 0) const;
    bool HasDouble(const char* name, int32 index = 0) const;
    bool HasPoint(const char* name, int32 index = 0) const;
    bool HasRect(const char* name, int32 index = 0) const;
    bool HasColor(const char* name, int32 index = 0) const;
    bool HasPointer(const char* name, int32 index = 0) const;
    bool HasMessage(const char* name, int32 index = 0) const;

private:
    struct Data;

    const kit::MessageField* FieldNamed(const char* name) const;
    kit::MessageField* FieldNamed(const char* name);
    // The field `name` of `type` (B_ANY_TYPE: of any type), or why not.
    status_t Lookup(const char* name, type_code type, const kit::MessageField** field) const;
    status_t LookupValue(const char* name, type_code type, int32 index,
                         std::string_view* value) const;
    status_t CreateField(const char* name, type_code type, ssize_t numBytes, bool isFixedSize,
                         kit::MessageField** field);

    std::unique_ptr<Data> fData; // null while the message has no field
};

#endif
