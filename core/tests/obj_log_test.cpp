/*
 * Checks the object log's dump, its list handling and the dump of tracked memory blocks by
 * catching the lines sent to the development log. The fixture installs a capturing writer and
 * empties the captured lines before a test, and removes the writer afterwards. Tests then compare
 * texts by channel, or the whole capture where nothing else may be written.
 */
#include "core/obj_log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/memory_tracking.h"

namespace core {
namespace {

// Global because Capture is a free function and has no fixture object to store into; SetUp empties
// it.
std::vector<std::pair<int, std::string>> gLines;

void Capture(int channel, const std::string& text) {
    gLines.emplace_back(channel, text);
}

class ObjLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLines.clear();
        SetDevLogWriter(&Capture);
    }
    void TearDown() override { SetDevLogWriter(nullptr); }

    static std::vector<std::string> Channel(int channel) {
        std::vector<std::string> texts;
        for (const auto& [ch, text] : gLines)
            if (ch == channel) texts.push_back(text);
        return texts;
    }
};

// A log of named things that reports each by its name, as the engine's logs do with their own records.
class NamedLog : public TObjLog {
public:
    using TObjLog::TObjLog;
    // The cast is unchecked, so a NamedLog may hold nothing but pointers to std::string.
    void LogObject(const void* object) override {
        WriteDevLog(ObjLogChannel, Name() + ": " + *static_cast<const std::string*>(object));
    }
};

TEST_F(ObjLogTest, EmptyDumpWritesOnlyTheFrame) {
    TObjLog log("TPicSet", 7);
    log.Dump();
    EXPECT_EQ(Channel(ObjLogChannel), (std::vector<std::string>{"start of TPicSet", "end of TPicSet"}));
    // Counts the lines of all channels, so a stray line elsewhere would fail too.
    EXPECT_EQ(gLines.size(), 2u);
    EXPECT_EQ(log.Value(), 7);
}

TEST_F(ObjLogTest, DumpListsObjectsInOrderThroughTheOverride) {
    std::string a = "a", b = "b";
    TObjLog plain("plain", 0);
    plain.Add(&a);
    plain.Add(&b);
    plain.Dump();
    EXPECT_EQ(Channel(ObjLogChannel), (std::vector<std::string>{"start of plain", "plain unknow object",
                                                                "plain unknow object", "end of plain"}));

    gLines.clear();
    NamedLog named("named", 0);
    // Added as b, then a, to show that the dump follows the order of addition and does not sort.
    named.Add(&b);
    named.Add(&a);
    named.Dump();
    EXPECT_EQ(Channel(ObjLogChannel),
              (std::vector<std::string>{"start of named", "named: b", "named: a", "end of named"}));
}

TEST_F(ObjLogTest, DuplicatesAndRemoval) {
    int x = 0, y = 0;
    TObjLog log("layer", 0);
    log.Add(&x);
    log.Add(&y);
    log.Add(&x);
    log.Remove(&x);  // only the first occurrence goes
    // From x, y, x the first x is gone, which leaves y, x and puts x at index 1.
    EXPECT_EQ(log.Objects(), (std::vector<const void*>{&y, &x}));
    EXPECT_EQ(log.IndexOf(&x), 1);
    log.Remove(&x);
    EXPECT_EQ(log.IndexOf(&x), -1);
    try {
        log.Remove(&x);
        FAIL() << "removing an unlisted object must raise";
    } catch (const EListError& e) {
        // The -1 in the message is the result of the failed search; the list stays as it was.
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_EQ(log.Objects(), (std::vector<const void*>{&y}));
}

TEST_F(ObjLogTest, InactiveMemoryTrackingDumpsNoBlocks) {
    StartMemoryTracking();
    std::vector<int> heavy(100000, 1);
    StopMemoryTracking();
    DumpMemoryBlocks();
    EXPECT_TRUE(gLines.empty());
}

}  // namespace
}  // namespace core
