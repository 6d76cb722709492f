// BMessage field semantics: one table of cases, one per field type, run
// through the same add, find, replace, remove and flatten checks.
#include <GraphicsDefs.h>
#include <Message.h>
#include <Point.h>
#include <Rect.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Describes each field type by two sample values and four functions that add, find, replace and
// test for them, so that one set of checks can serve all types. TYPE_CASE generates these
// functions, with Pass and Same bridging the differences between what a test stores and what the
// BMessage calls take and return. Cases() holds the table, and each TEST_P runs once per entry
// through GetParam(). The plain tests after it cover what does not depend on one type: field
// order, refused values, edits, copies, printing and arrays.
struct TypeCase {
    const char* label;
    type_code type;
    // Adds, finds (and compares with) or replaces with value 0 or 1 of the case.
    std::function<status_t(BMessage&, const char*, int which)> add;
    // `index` is the position in the field and `which` the sample value expected there, so a test
    // can ask whether value 1 has moved to index 0. `same` is true only if the call succeeded and
    // the values match.
    std::function<status_t(const BMessage&, const char*, int32 index, int which, bool* same)> find;
    std::function<status_t(BMessage&, const char*, int32 index, int which)> replace;
    std::function<bool(const BMessage&, const char*, int32 index)> has;
};

// Lets the test framework name the case in its messages; without it, the raw bytes of the struct
// would be printed.
std::ostream& operator<<(std::ostream& out, const TypeCase& c)
{
    return out << c.label;
}

// The Pass overloads turn a stored value into the argument that Add and Replace take. The pointer
// leads into `value`, which must therefore outlive the call; the arrays inside TYPE_CASE do.
const char* Pass(const std::string& value)
{
    return value.c_str();
}
// Messages are passed by pointer.
const BMessage* Pass(const BMessage& value)
{
    return &value;
}
// For strings and messages the overloads above match equally well and win, because a function that
// is not a template is preferred.
template <typename T> const T& Pass(const T& value)
{
    return value;
}

// The null check has to come first, as comparing a std::string with a null pointer is undefined.
bool Same(const std::string& a, const char* b)
{
    return b != nullptr && a == b;
}
// Compares `what` and the "tag" string, which is all that Tagged puts in a message. A missing tag
// counts as an empty string, so that no std::string is built from null.
bool Same(const BMessage& a, const BMessage& b)
{
    return a.what == b.what && std::string(a.FindString("tag", 0) ? a.FindString("tag", 0) : "") ==
                                   (b.FindString("tag", 0) ? b.FindString("tag", 0) : "");
}
// The edges must match exactly, without tolerance.
bool Same(const BRect& a, const BRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
template <typename T, typename U> bool Same(const T& a, const U& b)
{
    return a == b;
}

BMessage Tagged(uint32 what, const char* tag)
{
    BMessage message(what);
    message.AddString("tag", tag);
    return message;
}

// Stored: the test's copy of a value; Out: what the Find call fills in.
#define TYPE_CASE(Suffix, Stored, Out, typeCode, value0, value1)                                   \
    TypeCase                                                                                       \
    {                                                                                              \
#Suffix, typeCode,                                                                         \
            [](BMessage& m, const char* name, int which) {                                         \
                const Stored values[2] = {value0, value1};                                         \
                return m.Add##Suffix(name, Pass(values[which]));                                   \
            },                                                                                     \
            [](const BMessage& m, const char* name, int32 index, int which, bool* same) {          \
                const Stored values[2] = {value0, value1};                                         \
                Out out{};                                                                         \
                status_t status = m.Find##Suffix(name, index, &out);                               \
                *same = status == B_OK && Same(values[which], out);                                \
                return status;                                                                     \
            },                                                                                     \
            [](BMessage& m, const char* name, int32 index, int which) {                            \
                const Stored values[2] = {value0, value1};                                         \
                return m.Replace##Suffix(name, index, Pass(values[which]));                        \
            },                                                                                     \
            [](const BMessage& m, const char* name, int32 index) {                                 \
                return m.Has##Suffix(name, index);                                                 \
            },       \
    }

// Two distinct addresses for the pointer case; what they point to is not read.
int gPointee[2];

// Built at the first call and kept until the program ends, so the references Other() returns stay
// valid.
const std::vector<TypeCase>& Cases()
{
    // The two values of a case differ, otherwise a mixed-up index would go unnoticed. Several are
    // limits, such as -128 and 127 for int8. The colors stand in parentheses because the commas
    // inside their braces would otherwise split the macro's arguments.
    static const std::vector<TypeCase> cases = {
        TYPE_CASE(String, std::string, const char*, B_STRING_TYPE, "cpu", ""),
        TYPE_CASE(Int8, int8, int8, B_INT8_TYPE, -128, 127),
        TYPE_CASE(Int16, int16, int16, B_INT16_TYPE, -32768, 12345),
        TYPE_CASE(Int32, int32, int32, B_INT32_TYPE, INT32_MIN, 7),
        TYPE_CASE(Int64, int64, int64, B_INT64_TYPE, INT64_MAX, -1),
        TYPE_CASE(Bool, bool, bool, B_BOOL_TYPE, true, false),
        TYPE_CASE(Float, float, float, B_FLOAT_TYPE, 0.5f, -1e30f),
        TYPE_CASE(Double, double, double, B_DOUBLE_TYPE, 1.0 / 3, -0.0),
        TYPE_CASE(Point, BPoint, BPoint, B_POINT_TYPE, BPoint(1.5f, -2), BPoint(0, 1e9f)),
        TYPE_CASE(Rect, BRect, BRect, B_RECT_TYPE, BRect(0, 1, 2, 3), BRect(-4, -3, 99.5f, 7)),
        TYPE_CASE(Color, rgb_color, rgb_color, B_RGB_COLOR_TYPE, (rgb_color{1, 2, 3, 4}),
                  (rgb_color{255, 0, 128, 255})),
        TYPE_CASE(Pointer, void*, void*, B_POINTER_TYPE, &gPointee[0], &gPointee[1]),
        TYPE_CASE(Message, BMessage, BMessage, B_MESSAGE_TYPE, Tagged('abcd', "first"),
                  Tagged('wxyz', "second")),
    };
    return cases;
}

class MessageFieldTypes : public testing::TestWithParam<TypeCase> {
protected:
    // A case of another type than this one.
    const TypeCase& Other() const
    {
        // Finds the first entry with a different type: Int8 for the String case, String for all
        // the others.
        for (const TypeCase& c : Cases()) {
            if (c.type != GetParam().type)
                return c;
        }
        return Cases().front();
    }
    // A failed lookup and a wrong value both give false, so a test that needs the reason must call
    // find itself.
    bool Holds(const BMessage& m, int32 index, int which) const
    {
        bool same = false;
        return GetParam().find(m, "f", index, which, &same) == B_OK && same;
    }
};

TEST_P(MessageFieldTypes, AddsValuesInOrderAndFindsThemByIndex)
{
    const TypeCase& c = GetParam();
    BMessage m;
    ASSERT_EQ(c.add(m, "f", 0), B_OK);
    ASSERT_EQ(c.add(m, "f", 1), B_OK);
    EXPECT_TRUE(Holds(m, 0, 0));
    EXPECT_TRUE(Holds(m, 1, 1));
    EXPECT_TRUE(c.has(m, "f", 1));
    // Two values occupy the indexes 0 and 1, so 2 is the first one outside.
    EXPECT_FALSE(c.has(m, "f", 2));
    type_code type = 0;
    int32 count = 0;
    ASSERT_EQ(m.GetInfo("f", &type, &count), B_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(m.HasData("f", B_ANY_TYPE, 1));
}

TEST_P(MessageFieldTypes, FindReportsMissingNameWrongTypeAndBadIndex)
{
    const TypeCase& c = GetParam();
    BMessage m;
    // find needs somewhere to write its result; only the status matters in this test.
    bool same;
    EXPECT_EQ(c.find(m, "f", 0, 0, &same), B_NAME_NOT_FOUND);
    ASSERT_EQ(c.add(m, "f", 0), B_OK);
    EXPECT_EQ(c.find(m, "g", 0, 0, &same), B_NAME_NOT_FOUND);
    EXPECT_EQ(c.find(m, "f", 1, 0, &same), B_BAD_INDEX);
    EXPECT_EQ(c.find(m, "f", -1, 0, &same), B_BAD_INDEX);
    // The name exists and the index is valid, so the type is the only thing wrong.
    EXPECT_EQ(Other().find(m, "f", 0, 0, &same), B_BAD_TYPE);
    EXPECT_FALSE(Other().has(m, "f", 0));
    // A value of another type cannot join the field.
    EXPECT_EQ(Other().add(m, "f", 0), B_BAD_TYPE);
    // GetInfo takes null for results nobody wants. The refused value has not removed the field.
    EXPECT_EQ(m.GetInfo("f", nullptr, nullptr), B_OK);
}

TEST_P(MessageFieldTypes, ReplacesOneValueOfAnExistingField)
{
    const TypeCase& c = GetParam();
    BMessage m;
    // Replacing does not create a field.
    EXPECT_EQ(c.replace(m, "f", 0, 1), B_NAME_NOT_FOUND);
    ASSERT_EQ(c.add(m, "f", 0), B_OK);
    // Both values start out equal, so the replacement shows at index 1 and any damage at index 0.
    ASSERT_EQ(c.add(m, "f", 0), B_OK);
    ASSERT_EQ(c.replace(m, "f", 1, 1), B_OK);
    EXPECT_TRUE(Holds(m, 0, 0));
    EXPECT_TRUE(Holds(m, 1, 1));
    EXPECT_EQ(c.replace(m, "f", 2, 1), B_BAD_INDEX);
    EXPECT_EQ(Other().replace(m, "f", 0, 1), B_BAD_TYPE);
}

TEST_P(MessageFieldTypes, RemovingValueZeroKeepsTheSecondAndTheLastRemovesTheField)
{
    const TypeCase& c = GetParam();
    BMessage m;
    ASSERT_EQ(c.add(m, "f", 0), B_OK);
    ASSERT_EQ(c.add(m, "f", 1), B_OK);
    EXPECT_EQ(m.RemoveData("f", 2), B_BAD_INDEX);
    ASSERT_EQ(m.RemoveData("f", 0), B_OK);
    // The second value has moved down to index 0.
    EXPECT_TRUE(Holds(m, 0, 1));
    EXPECT_FALSE(c.has(m, "f", 1));
    ASSERT_EQ(m.RemoveData("f", 0), B_OK);
    // A field without values does not stay behind: its name is gone, rather than reported with a
    // count of zero.
    EXPECT_EQ(m.GetInfo("f", nullptr, nullptr), B_NAME_NOT_FOUND);
    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 0);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.RemoveData("f", 0), B_NAME_NOT_FOUND);
    // The name is free again, for any type.
    EXPECT_EQ(Other().add(m, "f", 0), B_OK);
}

TEST_P(MessageFieldTypes, SurvivesAFlattenRoundTripExceptPointers)
{
    const TypeCase& c = GetParam();
    BMessage m('stat');
    ASSERT_EQ(c.add(m, "f", 0), B_OK);
    ASSERT_EQ(c.add(m, "f", 1), B_OK);
    // On failure this is an error code instead of a size, so it must be checked before anything is
    // allocated with it.
    ssize_t size = m.FlattenedSize();
    if (c.type == B_POINTER_TYPE) {
        EXPECT_EQ(size, B_BAD_TYPE);
        // Two pointers need far less than 256 bytes, so lack of room is not what makes Flatten
        // fail.
        char buffer[256];
        EXPECT_EQ(m.Flatten(buffer, sizeof buffer), B_BAD_TYPE);
        return;
    }
    ASSERT_GT(size, 0);
    std::string flat(size_t(size), '\0');
    ASSERT_EQ(m.Flatten(flat.data(), size), B_OK);
    BMessage copy;
    ASSERT_EQ(copy.Unflatten(flat.data(), size), B_OK);
    // `copy` was made without a code, so this one came from the flattened bytes.
    EXPECT_EQ(copy.what, uint32('stat'));
    EXPECT_TRUE(Holds(copy, 0, 0));
    EXPECT_TRUE(Holds(copy, 1, 1));
}

// The labels become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(AllTypes, MessageFieldTypes, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TypeCase>& paramInfo) {
                             return std::string(paramInfo.param.label);
                         });

TEST(MessageFields, GetInfoWalksTheFieldsOfOneTypeInMessageOrder)
{
    BMessage m;
    m.AddFloat("a", 1);
    m.AddInt32("b", 2);
    m.AddFloat("c", 3);
    m.AddString("d", "4");
    m.AddFloat("e", 5);
    m.AddFloat("a", 6); // a second value does not move "a"

    std::vector<std::string> floats;
    const char* name;
    type_code type;
    int32 count;
    // The index counts only fields of the requested type: "c" is the third field of the message
    // but float number 1.
    for (int32 i = 0; m.GetInfo(B_FLOAT_TYPE, i, &name, &type, &count) == B_OK; i++) {
        EXPECT_EQ(type, type_code(B_FLOAT_TYPE));
        // Joins name and count, so "a2" stands for the field "a" with two values.
        floats.push_back(name + std::to_string(count));
    }
    EXPECT_EQ(floats, (std::vector<std::string>{"a2", "c1", "e1"}));
    // With three floats, index 3 is one too far. A type that no field has is reported differently,
    // as B_BAD_TYPE.
    EXPECT_EQ(m.GetInfo(B_FLOAT_TYPE, 3, &name, &type), B_BAD_INDEX);
    EXPECT_EQ(m.GetInfo(B_RECT_TYPE, 0, &name, &type), B_BAD_TYPE);
    // With B_ANY_TYPE every field counts: a, b, c, d, so index 3 is "d".
    ASSERT_EQ(m.GetInfo(B_ANY_TYPE, 3, &name, &type), B_OK);
    EXPECT_STREQ(name, "d");
    EXPECT_EQ(m.CountNames(B_FLOAT_TYPE), 3);
    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 5);

    // A removed and re-added name goes to the end.
    ASSERT_EQ(m.RemoveName("a"), B_OK);
    m.AddFloat("a", 7);
    // The floats are now c, e, a, and "a" starts again with a single value.
    ASSERT_EQ(m.GetInfo(B_FLOAT_TYPE, 2, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, "a");
    EXPECT_EQ(count, 1);

    // Asked in any order, and after a field went, the same answers.
    ASSERT_EQ(m.GetInfo(B_FLOAT_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "c");
    ASSERT_EQ(m.GetInfo(B_FLOAT_TYPE, 2, &name, &type), B_OK);
    EXPECT_STREQ(name, "a");
    ASSERT_EQ(m.RemoveName("c"), B_OK);
    // Without "c" the floats are e, a, so "a" has moved from index 2 to 1 and index 2 no longer
    // exists.
    ASSERT_EQ(m.GetInfo(B_FLOAT_TYPE, 1, &name, &type), B_OK);
    EXPECT_STREQ(name, "a");
    EXPECT_EQ(m.GetInfo(B_FLOAT_TYPE, 2, &name, &type), B_BAD_INDEX);
}

TEST(MessageFields, RefusesValuesThatDoNotFitTheirType)
{
    BMessage nested('nest');
    // A message may hold a pointer, but it can then no longer be flattened, which is why adding it
    // to another message fails below.
    nested.AddPointer("p", &nested);
    const uint8 two = 2;
    const int32 word = 0;
    // A string's size includes its final NUL: "abc" with size 3 lacks it, and "a\0b" with size 4
    // has it but also one inside.
    struct Case {
        const char* label;
        const char* name;
        type_code type;
        const void* data;
        ssize_t size;
        bool fixed;
        status_t expected;
    } cases[] = {
        {"null name", nullptr, B_INT32_TYPE, &word, 4, true, B_BAD_VALUE},
        {"any type", "f", B_ANY_TYPE, &word, 4, true, B_BAD_TYPE},
        {"unknown type", "f", 'WXYZ', &word, 4, true, B_BAD_TYPE},
        {"short int32", "f", B_INT32_TYPE, &word, 3, true, B_BAD_VALUE},
        {"bool of 2", "f", B_BOOL_TYPE, &two, 1, true, B_BAD_VALUE},
        {"string without NUL", "f", B_STRING_TYPE, "abc", 3, false, B_BAD_VALUE},
        {"string with NUL inside", "f", B_STRING_TYPE, "a\0b", 4, false, B_BAD_VALUE},
        {"message that is not one", "f", B_MESSAGE_TYPE, "KMSG", 4, false, B_BAD_VALUE},
        {"negative size", "f", B_RAW_TYPE, &word, -1, false, B_BAD_VALUE},
        {"null data", "f", B_RAW_TYPE, nullptr, 4, false, B_BAD_VALUE},
        {"empty fixed-size raw", "f", B_RAW_TYPE, &word, 0, true, B_BAD_VALUE},
    };
    for (const Case& c : cases) {
        BMessage m;
        EXPECT_EQ(m.AddData(c.name, c.type, c.data, c.size, c.fixed), c.expected) << c.label;
        // A refused first value must not leave an empty field behind.
        EXPECT_TRUE(m.IsEmpty()) << c.label;
    }

    BMessage m;
    EXPECT_EQ(m.AddString("s", nullptr), B_BAD_VALUE);
    EXPECT_EQ(m.AddMessage("m", nullptr), B_BAD_VALUE);
    EXPECT_EQ(m.AddMessage("m", &nested), B_BAD_TYPE) << "a pointer cannot be flattened";
    // The flattened format stores the length of a name in 16 bits, so 65535 characters is the
    // longest name possible.
    EXPECT_EQ(m.AddString(std::string(65536, 'n').c_str(), "long name"), B_BAD_VALUE);
    EXPECT_EQ(m.AddString(std::string(65535, 'n').c_str(), "longest name"), B_OK);
    // A fixed-size raw field takes values of its first size only.
    ASSERT_EQ(m.AddData("raw", B_RAW_TYPE, "abcd", 4, true), B_OK);
    EXPECT_EQ(m.AddData("raw", B_RAW_TYPE, "abc", 3, true), B_BAD_VALUE);
    EXPECT_EQ(m.ReplaceData("raw", B_RAW_TYPE, 0, "abc", 3), B_BAD_VALUE);
    // The field is already fixed-size, and that decides: `false` is accepted here because the
    // value has the right size of 4.
    EXPECT_EQ(m.AddData("raw", B_RAW_TYPE, "wxyz", 4, false), B_OK);
    // The count is a hint; a wild one neither fails nor reserves gigabytes.
    EXPECT_EQ(m.AddData("hint", B_RAW_TYPE, "abcd", 4, true, INT32_MAX), B_OK);
}

TEST(MessageFields, VariableSizeValuesKeepTheirBoundariesThroughEdits)
{
    BMessage m;
    const char* words[] = {"", "a", "longer than the inline buffer of a string", "bc", ""};
    for (const char* word : words)
        ASSERT_EQ(m.AddString("w", word), B_OK);
    // Starting from "", "a", the long text, "bc", "": index 1 grows, then the long text at index 2
    // goes and "bc" moves into its place, and finally index 0 grows from empty to "x". The
    // neighbors of each edited value must stay intact.
    ASSERT_EQ(m.ReplaceString("w", 1, "replaced by something long enough to reallocate"), B_OK);
    ASSERT_EQ(m.RemoveData("w", 2), B_OK);
    ASSERT_EQ(m.ReplaceString("w", 0, "x"), B_OK);
    const char* expected[] = {"x", "replaced by something long enough to reallocate", "bc", ""};
    for (int32 i = 0; i < 4; i++)
        EXPECT_STREQ(m.FindString("w", i), expected[i]) << i;
    // Four values are left, so index 4 is past the end, and this form of FindString answers with
    // null.
    EXPECT_EQ(m.FindString("w", 4), nullptr);

    // Null data is accepted when the size is 0, though not with a size of 4.
    ASSERT_EQ(m.AddData("raw", B_RAW_TYPE, nullptr, 0, false), B_OK);
    const void* data;
    ssize_t size = -1;
    ASSERT_EQ(m.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
    EXPECT_EQ(size, 0);
}

TEST(MessageFields, CopiesAreIndependentAndMovesLeaveAnEmptyMessage)
{
    BMessage original('stat');
    original.AddString("id", "cpu");
    original.AddFloat("load", 0.5f);

    BMessage copy(original);
    // Changing a value and adding a field in the copy must both leave the original untouched.
    copy.ReplaceFloat("load", 0.75f);
    copy.AddFloat("extra", 1);
    float load;
    ASSERT_EQ(original.FindFloat("load", &load), B_OK);
    EXPECT_EQ(load, 0.5f);
    EXPECT_FALSE(original.HasFloat("extra"));

    BMessage assigned;
    assigned = original;
    EXPECT_STREQ(assigned.FindString("id"), "cpu");
    BMessage& same = assigned;
    assigned = same; // self-assignment keeps the fields
    EXPECT_STREQ(assigned.FindString("id"), "cpu");

    BMessage moved(std::move(copy));
    // The code travels with the fields.
    EXPECT_EQ(moved.what, uint32('stat'));
    EXPECT_TRUE(moved.HasFloat("extra"));
    EXPECT_TRUE(copy.IsEmpty());
    copy.AddInt32("reused", 1); // a moved-from message is usable
    EXPECT_TRUE(copy.HasInt32("reused"));

    // Only the fields are removed; `what` keeps its value.
    original.MakeEmpty();
    EXPECT_TRUE(original.IsEmpty());
    EXPECT_EQ(original.what, uint32('stat'));
}

TEST(MessageFields, PrintToStreamShowsEveryValue)
{
    BMessage inner('innr');
    inner.AddInt32("depth", 1);
    BMessage m('stat');
    m.AddString("id", "cpu");
    m.AddFloat("load", 0.5f);
    m.AddFloat("load", 0.25f);
    m.AddMessage("inner", &inner);
    // Standard output is redirected until GetCapturedStdout is called, so that call must follow
    // the printing.
    testing::internal::CaptureStdout();
    m.PrintToStream();
    std::string out = testing::internal::GetCapturedStdout();
    // Looks for fragments only, which leaves the rest of the layout free to change. The first
    // value of a field is printed without an index, later ones with theirs, as in load[1].
    for (const char* part : {"'stat'", "id = string(\"cpu\"", "load = float(0.5)",
                             "load[1] = float(0.25)", "'innr'", "depth = int32(1)"})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in\n" << out;
}

TEST(MessageArray, AFixedSizeFieldComesWholeInOneCall)
{
    BMessage message('test');
    for (float value : {1.5f, -2.0f, 1e6f})
        message.AddFloat("values", value);
    message.AddString("name", "x");
    const void* data = nullptr;
    int32 count = 0;
    ASSERT_EQ(message.FindArray("values", B_FLOAT_TYPE, &data, &count), B_OK);
    // Has to stop the test on failure, because three floats are copied from `data` below.
    ASSERT_EQ(count, 3);
    float values[3];
    std::memcpy(values, data, sizeof values);
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{1.5f, -2.0f, 1e6f}));

    EXPECT_EQ(message.FindArray("values", B_INT32_TYPE, &data, &count), B_BAD_TYPE);
    // The type asked for is right, but strings vary in size and do not form an array, so the
    // answer is B_BAD_TYPE here too.
    EXPECT_EQ(message.FindArray("name", B_STRING_TYPE, &data, &count), B_BAD_TYPE);
    EXPECT_EQ(message.FindArray("none", B_FLOAT_TYPE, &data, &count), B_NAME_NOT_FOUND);
}

} // namespace
