// Damaged files: a map or saved game cut short or with bytes changed must give a clear read error or a read of what is
// there, never a read outside the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyword_reader.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_row.h"
#include "gameflow/gsformat/gs_writer.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace flow {
namespace {

using Bytes = std::vector<uint8_t>;

// What the tests put into a file and expect back, covering integers, a hexadecimal value, a
// string, a real, a boolean, a packed row and a bare keyword. States compare member by member, so
// an item read wrongly or skipped shows as a difference.
struct State {
    int32_t width = 0, height = 0, tick = 0, colour = 0;
    std::string name;
    double wind = 0;
    bool active = false;
    std::vector<int> row;
    bool loaded = false;
    bool operator==(const State&) const = default;
};

// Writes one section, then LOADED outside it when set. ReadState takes the items in any order, but
// values within an item, such as width before height, must keep theirs.
void WriteState(GsWriter& w, const State& s) {
    w.WriteKeywordLine(kw::MAIN_DEFINITIONS);
    w.Indent();
    w.WriteKeyword(kw::SIZE);
    w.WriteInt(s.width);
    w.WriteInt(s.height);
    w.NewLine();
    w.WriteKeyword(kw::TICK);
    w.WriteInt(s.tick);
    w.WriteKeyword(kw::COLOR);
    w.WriteHex(s.colour, 4);
    w.NewLine();
    w.WriteKeyword(kw::NAME);
    w.WriteString(s.name);
    w.WriteKeyword(kw::WIND_STRENGTH);
    w.WriteReal(s.wind);
    w.WriteKeyword(kw::ACTIVE);
    w.WriteBool(s.active);
    w.NewLine();
    w.WriteKeyword(kw::LINE);
    GsRow row;
    for (int v : s.row) row.PutField('v', static_cast<uint8_t>(v));
    row.Write(w);
    w.NewLine();
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_MAIN_DEFINITIONS);
    if (s.loaded) w.WriteKeywordLine(kw::LOADED);
}

// Reads the way section readers do: keywords until the end keyword, each item dispatched.
State ReadState(GsReader& r) {
    State s;
    for (;;) {
        const uint8_t k = r.ReadKeyword();
        // The end of the file counts only between sections. Met inside one, 255 is no known item
        // and goes to UnexpectedKeyword.
        if (k == GsEndOfFile) return s;
        if (k == kw::LOADED) {
            s.loaded = true;
            continue;
        }
        if (k == GsNotKeyword) r.UnknownKeyword();
        if (k != kw::MAIN_DEFINITIONS) r.UnexpectedKeyword(k);
        for (uint8_t item = r.ReadKeyword(); item != kw::END_OF_MAIN_DEFINITIONS; item = r.ReadKeyword()) {
            switch (item) {
                case kw::SIZE:
                    s.width = r.ReadInt();
                    s.height = r.ReadInt();
                    break;
                case kw::TICK: s.tick = r.ReadInt(); break;
                case kw::COLOR: s.colour = r.ReadHex(); break;
                case kw::NAME: s.name = r.ReadString(); break;
                case kw::WIND_STRENGTH: s.wind = r.ReadReal(); break;
                case kw::ACTIVE: s.active = r.ReadBool(); break;
                case kw::LINE: {
                    GsRow row;
                    row.Read(r);
                    // A second LINE replaces the row instead of adding to it.
                    s.row.clear();
                    while (!row.AtEnd()) {
                        // The letter is passed over unchecked. Each round takes at least one
                        // character even from a damaged row, so the loop ends.
                        row.NextChar();
                        s.row.push_back(row.NextValue());
                    }
                    break;
                }
                // UnknownKeyword does not return, so nothing falls through to the default.
                case GsNotKeyword: r.UnknownKeyword();
                default: r.UnexpectedKeyword(item);
            }
        }
    }
}

class GsDamageTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(tree_.Folder()); }
    void TearDown() override { platform::SetProgramFolder(""); }

    // Goes through a file for both forms, because OpenBuffer takes only the binary one.
    Bytes Written(GsMode mode) {
        GsWriter w(mode);
        w.OpenWrite("map");
        WriteState(w, original_);
        w.CloseWrite();
        return platform::ReadFileBytes(tree_.Root() / "map");
    }

    // Reads damaged bytes: a read error must name the file and a place inside it; any other exception fails.
    void ReadDamaged(GsMode mode, const Bytes& bytes, const std::string& what) {
        GsReader r(mode);
        r.OpenBytes(bytes, "map");
        try {
            ReadState(r);
        } catch (const EGameStateError& e) {
            // A backward search from place 0 can match only at the very start, so this tests the
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind("map: ", 0), 0u) << what;
            if (mode == GsMode::Binary) {
                // A place equal to the size is allowed: a value missing altogether starts right at
                // the end.
                EXPECT_LE(e.Position(), static_cast<int64_t>(bytes.size())) << what;
            }
        } catch (const core::ConversionError&) {
            EXPECT_EQ(mode, GsMode::Text) << what;
        }
    }

    fixtures::TempTree tree_;
    // The name holds a blank and quotes, so the text form has to quote it. The row has values on
    // both sides of the "#" form and becomes "v1v#3Ev#FFv0".
    const State original_{40, 30, 123456, 0x1F3, "Cave \"North\"", 52.25, true, {1, 62, 255, 0}, true};
};

TEST_F(GsDamageTest, UndamagedFilesReadBack) {
    for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
        GsReader r(mode);
        r.OpenBytes(Written(mode), "map");
        EXPECT_EQ(ReadState(r), original_);
    }
}

TEST_F(GsDamageTest, ABinaryFileCutShortIsAnErrorAtItsEnd) {
    const Bytes whole = Written(GsMode::Binary);
    // Each of these prefixes lacks at least the closing 255, so the read cannot finish and must
    // run out of bytes.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        GsReader r(GsMode::Binary);
        r.OpenBytes(Bytes(whole.begin(), whole.begin() + cut), "map");
        try {
            ReadState(r);
            ADD_FAILURE() << "read a file cut to " << cut << " bytes";
        } catch (const EGameStateError& e) {
            EXPECT_EQ(e.Text(), "Unexpected end of file") << cut;
            EXPECT_LE(e.Position(), static_cast<int64_t>(cut));
        }
    }
}

TEST_F(GsDamageTest, ChangedBinaryBytesGiveAnErrorOrARead) {
    const Bytes whole = Written(GsMode::Binary);
    for (size_t at = 0; at < whole.size(); ++at) {
        for (int change : {0x01, 0x80, 0xFF, -1, -2}) {
            Bytes damaged = whole;
            // -1 and -2 are marks, not masks: they set the byte to 0 or 255, which as keywords
            // mean none and the end. The other changes flip bits, so a 4 becomes 5, 132 or 251.
            damaged[at] = change == -1 ? 0 : change == -2 ? 255 : static_cast<uint8_t>(damaged[at] ^ change);
            ReadDamaged(GsMode::Binary, damaged, "byte " + std::to_string(at) + " change " + std::to_string(change));
        }
    }
}

TEST_F(GsDamageTest, DamagedTextGivesAnErrorOrARead) {
    const Bytes whole = Written(GsMode::Text);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // Unlike the binary form, text cut short may still be a complete file: without its LOADED
        // line it reads through, with loaded left false. So a plain read is accepted as well as an
        // error.
        ReadDamaged(GsMode::Text, Bytes(whole.begin(), whole.begin() + cut), "cut " + std::to_string(cut));
    }
    for (size_t at = 0; at < whole.size(); ++at) {
        // A blank splits a token in two, a quote can open a token that swallows what follows, and
        // an x spoils a decimal number.
        for (char c : {'"', '{', '\0', ' ', 'x', '&'}) {
            Bytes damaged = whole;
            damaged[at] = static_cast<uint8_t>(c);
            ReadDamaged(GsMode::Text, damaged, "char " + std::to_string(at));
        }
    }
}

}  // namespace
}  // namespace flow
