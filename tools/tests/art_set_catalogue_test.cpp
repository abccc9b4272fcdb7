// The catalogue of picture sets: its lines and faults, which names its patterns match, and the frame counts of the
// sets made for the default data set.
#include "tools/art/art_set_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tools/art/art_error.h"

namespace art {
namespace {

// Checks the catalogue from the text inward: parsing first, then matching on small inline
// catalogues, and last the real catalogue against set files on disk. The first two tests need no
// files, while the third reads both the source tree and the built game tree. Parsed lines pass
// straight into the matcher, which gives back the deciding line or null, so a parsing fault can
// also show up in the later tests.
TEST(ArtSetCatalogue, LinesAndTheirFaults) {
    const std::vector<SetCatalogueLine> lines = ReadSetCatalogue(
        "# comment\n\nmisc\\box?  frames=20\nenviroment\\*  frames=rules  # trees\nvehicles\\x  frames=3 "
        "hotspots=0,-4,7\n",
        "sets.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].pattern, "misc\\box?");
    EXPECT_EQ(lines[0].frames, 20);
    EXPECT_FALSE(lines[0].hotSpotsGiven);
    EXPECT_EQ(lines[0].line, 3);
    EXPECT_TRUE(lines[1].framesByRules);
    EXPECT_EQ(lines[2].hotSpots, (std::vector<int16_t>{0, -4, 7}));

    // The bounds sit at the edge of int16_t: 32768 is one past the largest frame count. An empty
    // item between two commas is a bad value, while nothing at all after the equals sign is a
    // missing one.
    struct Case {
        const char* line;
        const char* message;
    } const cases[] = {
        {"a", "sets.txt:1: a has no frames"},
        {"a frames=0", "sets.txt:1: bad frames '0' (1 to 32767, or rules)"},
        {"a frames=32768", "sets.txt:1: bad frames '32768' (1 to 32767, or rules)"},
        {"a frames=2x", "sets.txt:1: bad frames '2x' (1 to 32767, or rules)"},
        {"a frames=2 frames=3", "sets.txt:1: frames given twice"},
        {"a frames=2 hotspots=1,,2", "sets.txt:1: bad hot-spot value ''"},
        {"a frames=2 hotspots=40000", "sets.txt:1: bad hot-spot value '40000'"},
        {"a frames=2 hotspots=", "sets.txt:1: hotspots without a value"},
        {"a frames=2 size=3", "sets.txt:1: unknown parameter 'size=3'"},
        {"a frames", "sets.txt:1: unknown parameter 'frames'"},
    };
    // The failure line is reached only when nothing was thrown.
    for (const Case& c : cases) {
        try {
            ReadSetCatalogue(c.line, "sets.txt");
            ADD_FAILURE() << c.line << ": not refused";
        } catch (const EArtError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.line;
        }
    }
}

TEST(ArtSetCatalogue, PatternsMatchBothEditionsAndTheFirstLineDecides) {
    // The question mark takes exactly one character, so box3 matches but box12 and box do not. The
    // star may take none, as the empty name shows.
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } const cases[] = {
        {"misc\\box?", "misc_small\\box1", true},
        {"misc\\box?", "misc\\box3", true},
        {"misc\\box?", "misc\\box12", false},
        {"misc\\box?", "misc\\box", false},
        {"MISC\\Box?", "misc\\box1", true},
        {"enviroment\\*", "enviroment_small\\les-smrk", true},
        {"enviroment\\*", "enviroment", false},
        {"*-zerd", "misc_small\\vlajka-zerd", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*", "", true},
        {"vehicles\\p-*", "vehicles_small\\c-x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesSetPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    // The narrow pattern comes first because misc\* matches vlajka-zerd too; swapped, the lookup
    // would give 5 instead of 1.
    const std::vector<SetCatalogueLine> lines =
        ReadSetCatalogue("misc\\vlajka-zerd frames=1\nmisc\\* frames=5\n", "sets.txt");
    EXPECT_EQ(MatchSetCatalogue(lines, "misc_small\\vlajka-zerd")->frames, 1);
    EXPECT_EQ(MatchSetCatalogue(lines, "misc_small\\vlajka-vlajka")->frames, 5);
    EXPECT_EQ(MatchSetCatalogue(lines, "people\\sada"), nullptr);
}

// The sets of the default data set have the frames their lines give, in both editions: a set file holds its mark, the
// length of its header text at byte 4, the text, the type letter and then the frame count.
TEST(ArtSetCatalogue, TheDefaultTreesSetsFollowTheCatalogue) {
    const std::vector<uint8_t> text = platform::ReadFileBytes(std::string(TREV_SOURCE_DIR) + "/data/art/sets.txt");
    const std::vector<SetCatalogueLine> lines =
        ReadSetCatalogue(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), "sets.txt");
    struct Case {
        const char* file;
        int32_t frames;
    } const cases[] = {{"misc/box1.gmz", 20},       {"misc/art5.gmz", 1},    {"misc/vlajka-vlajka.gmz", 8},
                       {"misc/vlajka-zerd.gmz", 1}, {"misc/crew4.gmz", 13},  {"misc/loga/logo_mina.gma", 16},
                       {"misc/textiky.gma", 6},     {"misc/b-dummy.gmx", 6}, {"misc/b-enter.gmx", 1}};
    for (const char* folder : {"misc_small/", "misc/"}) {
        for (const Case& c : cases) {
            // Skipping five characters drops "misc/", so "misc/box1.gmz" becomes
            // "misc_small/box1.gmz" in the first round.
            std::string file = std::string(folder) + (c.file + 5);
            const std::vector<uint8_t> bytes = platform::ReadFileBytes(std::filesystem::path(TREV_GAME_TREE) / file);
            // Nine bytes are the least a set with an empty text can have, and they cover the
            // length read next.
            ASSERT_GE(bytes.size(), 9u) << file;
            // The low byte comes first. The text starts at byte 6, which puts the letter at text +
            // 6 and the count at text + 7 and text + 8.
            const size_t text = size_t(bytes[4] | bytes[5] << 8);
            ASSERT_GE(bytes.size(), text + 9) << file;
            EXPECT_EQ(bytes[text + 7] | bytes[text + 8] << 8, c.frames) << file;
            // Patterns are written with backslashes and no extension, so "misc_small/box1.gmz" is
            // looked up as "misc_small\box1".
            std::string stem = file.substr(0, file.size() - 4);
            for (char& ch : stem)
                if (ch == '/') ch = '\\';
            ASSERT_NE(MatchSetCatalogue(lines, stem), nullptr) << stem;
            EXPECT_EQ(MatchSetCatalogue(lines, stem)->frames, c.frames) << stem;
        }
    }
}

}  // namespace
}  // namespace art
