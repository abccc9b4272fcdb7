/*
 * Checks a list of wide strings with an object pointer beside each item: its editing, its index
 * errors, its search without regard to case, and its loading from entries of the game pack. Items
 * copies the list into a vector so that a test can compare contents and order at once. For
 * loading, the fixture puts a map in the place of the pack; the name's ending decides how an
 * entry's bytes are read.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "core/unicode_string_list.h"

namespace core {
namespace {

std::vector<std::u16string> Items(const TUnicodeStringList& list) {
    std::vector<std::u16string> items;
    for (int32_t i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
    return items;
}

TEST(UnicodeStringListTest, ItemsAndObjects) {
    int a = 0, b = 0;
    TUnicodeStringList list;
    EXPECT_EQ(list.Add(u"one"), 0);
    EXPECT_EQ(list.AddObject(u"three", &b), 1);
    // Inserting at 1 moves "three" and its object to 2, where IndexOfObject finds it below.
    list.InsertObject(1, u"two", &a);
    list.InsertObject(3, u"four", nullptr);  // at the end
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"one", u"two", u"three", u"four"}));
    EXPECT_EQ(list.GetObject(0), nullptr);
    EXPECT_EQ(list.GetObject(1), &a);
    EXPECT_EQ(list.IndexOfObject(&b), 2);
    // An item added without an object holds null, so searching for null finds the first such item
    // and not -1.
    EXPECT_EQ(list.IndexOfObject(nullptr), 0);
    list.SetObject(0, &b);
    EXPECT_EQ(list.IndexOfObject(&b), 0);
    list.Put(3, u"vier");
    // Deleting "two" takes its object along, so &a is no longer found afterwards.
    list.Delete(1);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"one", u"three", u"vier"}));
    EXPECT_EQ(list.IndexOfObject(&a), -1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(UnicodeStringListTest, IndexOutsideTheListRaises) {
    TUnicodeStringList list;
    list.Add(u"x");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // The list has one item, so index 1 is already outside. InsertObject alone takes an index
    // equal to Count, which is why its case uses 2.
    const Case cases[] = {
        {"Get(-1)", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
        {"Get(Count)", [&] { list.Get(1); }, "List index out of bounds (1)"},
        {"Put", [&] { list.Put(1, u"y"); }, "List index out of bounds (1)"},
        {"GetObject", [&] { list.GetObject(5); }, "List index out of bounds (5)"},
        {"SetObject", [&] { list.SetObject(-2, nullptr); }, "List index out of bounds (-2)"},
        {"Delete", [&] { list.Delete(1); }, "List index out of bounds (1)"},
        {"InsertObject past the end", [&] { list.InsertObject(2, u"y", nullptr); }, "List index out of bounds (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const ListIndexError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The refused calls have left the list as it was.
    EXPECT_EQ(Items(list), std::vector<std::u16string>{u"x"});
}

// The whole item must match: "alp" finds neither "Alpha" nor "Alph". The accented letters are
// folded in both directions, with capitals in the list and small letters in the search and the
// other way round.
TEST(UnicodeStringListTest, IndexOfIgnoresCase) {
    TUnicodeStringList list;
    for (const char16_t* text : {u"Alpha", u"\u017Dlu\u0165ou\u010Dk\u00FD", u"alpha", u"\u00C9t\u00E9", u"Alph"}) {
        list.Add(text);
    }
    EXPECT_EQ(list.IndexOf(u"ALPHA"), 0);  // the first of equal ones
    EXPECT_EQ(list.IndexOf(u"\u017ELU\u0164OU\u010CK\u00DD"), 1);
    EXPECT_EQ(list.IndexOf(u"\u00C9T\u00C9"), 3);
    EXPECT_EQ(list.IndexOf(u"alp"), -1);
    EXPECT_EQ(list.IndexOf(u""), -1);
}

class UnicodeListLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTextSources();
        // The reader looks into `files` at the time of the call, so a test may add entries after
        // SetUp. It holds `this`, which is why TearDown resets the sources before the fixture
        // goes.
        SetGamePakEntryReader([this](std::string_view name) -> EntryBytes {
            auto it = files.find(std::string(name));
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
    }
    void TearDown() override { ResetTextSources(); }

    // The bytes FF FE mark UTF-16 with the low byte first, and the characters follow in that
    // order.
    static std::vector<uint8_t> Wide(std::u16string_view text) {
        std::vector<uint8_t> bytes = {0xFF, 0xFE};
        for (char16_t c : text) {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        return bytes;
    }
    static std::vector<uint8_t> Narrow(std::string_view text) { return {text.begin(), text.end()}; }

    std::map<std::string, std::vector<uint8_t>> files;
};

TEST_F(UnicodeListLoadTest, WriFilesEndLinesAtCr) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::u16string> items;
    };
    // In a name ending in .wri, of either case, only CR completes an item. LF throws away what was
    // gathered since the last CR, so "gone\nkept\r" gives "kept", and text behind the last CR is
    // lost. Other names are read as UTF-8, where CR LF, CR or LF ends a line and an unfinished
    // last line counts; "v.wri.txt" is one of these.
    const Case cases[] = {
        {"Texts\\a.wri", Wide(u"one\r\ntwo\r\nlost"), {u"one", u"two"}},
        {"Texts\\b.wri", Wide(u"a\nb\n"), {}},
        {"Texts\\c.wri", Wide(u"x\r\r"), {u"x", u""}},
        {"Texts\\d.WRI", Wide(u"gone\nkept\r"), {u"kept"}},
        {"Texts\\e.wri", Wide(u"\u017Elu\u0165\r"), {u"\u017Elu\u0165"}},
        {"Texts\\f.wri", {0xFF}, {}},
        {"Texts\\lines.txt",
         Narrow("alpha\r\nbeta\n\xC5\xBElu\xC5\xA5\rlast"),
         {u"alpha", u"beta", u"\u017Elu\u0165", u"last"}},
        {"Texts\\empty.txt", {}, {}},
        {"Texts\\blank.txt", Narrow("\r\n\r\nz"), {u"", u"", u"z"}},
        {"Texts\\v.wri.txt", Narrow("not\rwide"), {u"not", u"wide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files[c.name] = c.bytes;
        TUnicodeStringList list;
        // This item must be gone after the load: loading replaces the contents.
        list.Add(u"old");
        list.LoadFromFile(c.name);
        EXPECT_EQ(Items(list), c.items);
    }
}

TEST_F(UnicodeListLoadTest, MissingEntryRaises) {
    for (const char* name : {"Texts\\none.wri", "Texts\\none.txt"}) {
        TUnicodeStringList list;
        list.Add(u"old");
        try {
            list.LoadFromFile(name);
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.what(), "Cannot open " + std::string(name));
        }
        // The old item is gone although the load failed, so a caller cannot count on the former
        // contents after the error.
        EXPECT_EQ(list.Count(), 0);
    }
}

}  // namespace
}  // namespace core
