#include "core/pak_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

PakEntryRecord Record(std::string name, uint32_t size, TPak* owner = nullptr) {
    PakEntryRecord record;
    record.entry.name = std::move(name);
    record.entry.sourceSize = size;
    record.linkedPak = owner;
    return record;
}

TEST(PakDirectoryTest, KeysFoldAToZAndTheRecordAddedLastIsFound) {
    PakDirectory directory;
    auto* linked = reinterpret_cast<TPak*>(0x10);  // only compared, never used
    directory.Add(Record("Texts\\texts.bin", 1));
    directory.Add(Record("Maps\\a_b.map", 2));
    directory.Add(Record("TEXTS\\TEXTS.BIN", 3, linked));
    directory.Add(Record("Maps\\aZ.map", 4));
    directory.Add(Record("maps\\A.map", 5));

    ASSERT_NE(directory.Find("texts\\Texts.bin"), nullptr);
    EXPECT_EQ(directory.Find("texts\\Texts.bin")->entry.sourceSize, 3u);
    EXPECT_EQ(directory.Find("Texts\\texts.bi"), nullptr);
    EXPECT_EQ(directory.Find("Texts\\texts.bin "), nullptr);

    // Byte order of the folded keys: "A." < "AZ" < "A_"; the records of one key in the order added.
    std::vector<std::string> names;
    for (const auto& [key, record] : directory) names.push_back(record.entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"maps\\A.map", "Maps\\aZ.map", "Maps\\a_b.map", "Texts\\texts.bin",
                                               "TEXTS\\TEXTS.BIN"}));

    // Unlinking takes the linked pack's records away, and the pack's own entry is found again.
    EXPECT_EQ(directory.RemoveOwnedBy(linked), 1u);
    EXPECT_EQ(directory.Find("TEXTS\\TEXTS.BIN")->entry.sourceSize, 1u);
    EXPECT_EQ(directory.Count(), 4u);
}

}  // namespace
}  // namespace core
