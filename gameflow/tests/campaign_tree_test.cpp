// Campaign definitions and the progress tree: the fields and errors of a definition, the save names both ways, the
// tree rebuilt from a folder of save files, and the changes of the tree with their save files.
#include "gameflow/campaign_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/fixtures/campaign_files.h"
#include "tests/fixtures/pack_builder.h"

namespace flow {
namespace {

using fixtures::TimeA;

// DOS times two seconds apart.
constexpr uint32_t T1 = TimeA, T2 = TimeA + 1, T3 = TimeA + 2, T4 = TimeA + 3;

// A definition whose missions 1 to 5 are played on the maps "01" to "05", 9 on "05a" and 13 on "05b": mission 1
// asks which way (2 or 3), 2 leads to 3, 3 asks again (4 or 5), 4 and 5 end it.
const std::u16string TreeDefinition =
    u"CAMPAIGN Tree\r\n"
    u"MISSION 1 MAP 01 NEXTQ \"Which way?\" 2 \"Left\" 2 \"Right\" 3\r\n"
    u"MISSION 2 MAP 02 NEXT 3\r\n"
    u"MISSION 3 MAP 03 NEXTQ \"Again?\" 2 \"Up\" 4 \"Down\" 5\r\n"
    u"MISSION 4 MAP 04 FINISH\r\n"
    u"MISSION 5 MAP 05 FINISH\r\n"
    u"MISSION 9 MAP 05a FINISH\r\n"
    u"MISSION 13 MAP 05b FINISH\r\n"
    u"END_OF_CAMPAIGN\r\n";

// Gives the numbers with a space between them, {0, 1} as "0 1". The root has an empty path and so
// an empty text.
std::string PathText(const std::vector<int32_t>& path) {
    std::string text;
    for (int32_t n : path) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

// One line per node in pre-order, indented by its depth: name, path, x, row and the marks.
void Describe(const tcampsave& node, int depth, std::vector<std::string>& lines) {
    // Goes through the children in their stored order, so the lines also show which one stands
    // left of another. On the way it checks that each child points back to the node that owns it,
    // a link that every change of the tree has to keep. The casts to int are needed because the
    // two marks are bytes and would be printed as characters.
    std::ostringstream line;
    line << std::string(2 * depth, ' ') << node.name << " [" << PathText(node.path) << "] x " << node.x << " row "
         << node.row << " d" << int(node.difficulty) << " m" << int(node.medals) << (node.playedThrough ? " *" : "");
    lines.push_back(line.str());
    for (const auto& child : node.children) {
        EXPECT_EQ(child->parent, &node) << child->name;
        Describe(*child, depth + 1, lines);
    }
}
// Without a root the result is empty, while a root without saves gives one line. The tests rely on
// this to tell the two states apart.
std::vector<std::string> Tree() {
    std::vector<std::string> lines;
    if (CampaignRoot() != nullptr) Describe(*CampaignRoot(), 0, lines);
    return lines;
}

// Gives the message of whatever the action threw. An action that throws nothing gives "no error",
// so a comparison with an expected message fails and shows why.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class CampaignTreeTest : public fixtures::CampaignTest {};

// Besides the fields, the definition holds things the reader has to step over: words before
// CAMPAIGN, a comment in braces, an unknown word inside a mission and a mission after the end.
// None of them may stop the load or get into a field.
TEST_F(CampaignTreeTest, ADefinitionGivesEveryField) {
    OpenDataWithDefinition(
        u"{ The campaign of the test. } Words before the campaign are skipped\r\n"
        u"CAMPAIGN \"The Test\"\r\n"
        u"NAME \"The First\" MAP 01 { Mission 1 is the current one at the start. }\r\n"
        u"NEXTQ \"Which way?\" 2 \"North road\" 2 \"South road\" 3\r\n"
        u"MISSION 2 NAME \"North\" MAP 02 PREV 1 SUBCAMP 4 NEXT 3 UNKNOWN_WORD\r\n"
        u"MISSION 3 MAP 03 PREV 2 FINISH VIDEO 1\r\n"
        u"MISSION 4 VIDEO 2 NEXT 30\r\n"
        u"END_OF_CAMPAIGN\r\n"
        u"MISSION 5 NAME \"after the end\"\r\n");
    LoadCampaignDefinition("Am");
    EXPECT_EQ(CampaignName, "Am");
    const tcampaign& c = LoadedCampaign;
    EXPECT_EQ(c.title, u"The Test");

    const CampaignMission& first = c.missions[1];
    EXPECT_EQ(first.name, u"The First");
    EXPECT_EQ(first.map, "01");
    EXPECT_TRUE(first.hasQuestion);
    EXPECT_EQ(first.question, u"Which way?");
    // NEXTQ is read as the question, the number of answers, and then a pair of text and mission
    // for each. With "North road" 2 and "South road" 3 the answer and its mission share an index,
    // so the two arrays have to be filled in step.
    EXPECT_EQ(first.successorCount, 2);
    EXPECT_EQ(first.answers[0], u"North road");
    EXPECT_EQ(first.answers[1], u"South road");
    EXPECT_EQ(first.successors[0], 2);
    EXPECT_EQ(first.successors[1], 3);
    EXPECT_FALSE(first.video);

    const CampaignMission& second = c.missions[2];
    EXPECT_EQ(second.name, u"North");
    EXPECT_EQ(second.map, "02");
    EXPECT_EQ(second.previous, 1);
    EXPECT_EQ(second.subcampaign, 4);
    // A plain NEXT is stored like a question with one way out: one successor at index 0, with the
    // question flag left off.
    EXPECT_EQ(second.successorCount, 1);
    EXPECT_EQ(second.successors[0], 3);
    EXPECT_FALSE(second.hasQuestion);

    const CampaignMission& third = c.missions[3];
    // The definition gives this mission no name, so it has the default made from its number.
    // FINISH leaves it without successors, and the VIDEO word after FINISH still counts for it.
    EXPECT_EQ(third.name, u"Mission 3");
    EXPECT_EQ(third.previous, 2);
    EXPECT_EQ(third.successorCount, 0);
    EXPECT_TRUE(third.video);

    // VIDEO sets the flag only for 1; NEXT takes the last mission number there is.
    EXPECT_FALSE(c.missions[4].video);
    EXPECT_EQ(c.missions[4].successors[0], 30);
    // Nothing after END_OF_CAMPAIGN is read.
    EXPECT_EQ(c.missions[5].name, u"Mission 5");
}

TEST_F(CampaignTreeTest, ALaterMissionWordKeepsWhatTheFileSetBeforeAndClearsTheFlagsAndName) {
    OpenDataWithDefinition(
        u"CAMPAIGN T\r\n"
        u"MISSION 2 NAME Two MAP 02 VIDEO 1 NEXTQ Q 1 A 3\r\n"
        u"MISSION 2 END_OF_CAMPAIGN\r\n");
    LoadCampaignDefinition("Am");
    const CampaignMission& m = LoadedCampaign.missions[2];
    EXPECT_EQ(m.name, u"Mission 2");
    EXPECT_FALSE(m.video);
    // The text of the question outlives its flag. Code that wants to know whether a mission asks
    // something has to look at hasQuestion, since a question that isn't empty proves nothing.
    EXPECT_FALSE(m.hasQuestion);
    EXPECT_EQ(m.map, "02");
    EXPECT_EQ(m.question, u"Q");
    EXPECT_EQ(m.successorCount, 1);
    EXPECT_EQ(m.successors[0], 3);
}

TEST_F(CampaignTreeTest, BadDefinitionsAreRefusedAndTheLoadedOneStays) {
    struct Case {
        const char* name;
        std::u16string definition;
        std::string error;
    };
    const std::string path = "Campaigns\\Am\\missions.dat: ";
    const Case cases[] = {
        {"ends before CAMPAIGN", u"{ CAMPAIGN in a comment }\r\nMISSION 1\r\n",
         path + "CAMPAIGN expected but end of file found"},
        {"empty", u"", path + "CAMPAIGN expected but end of file found"},
        {"ends before END_OF_CAMPAIGN", u"CAMPAIGN T\r\nMISSION 1 NAME One\r\n",
         path + "END_OF_CAMPAIGN expected but end of file found"},
        {"ends at a value", u"CAMPAIGN T\r\nMISSION", path + "END_OF_CAMPAIGN expected but end of file found"},
        {"mission above 30", u"CAMPAIGN T\r\n\r\nMISSION 31\r\nEND_OF_CAMPAIGN\r\n",
         path + "mission number 31 out of range 0..30 at line 3"},
        {"mission below 0", u"CAMPAIGN T\r\nMISSION -1 END_OF_CAMPAIGN",
         path + "mission number -1 out of range 0..30 at line 2"},
        {"successor above 30", u"CAMPAIGN T\r\nMISSION 1\r\nNEXT\r\n31\r\nEND_OF_CAMPAIGN",
         path + "mission number 31 out of range 0..30 at line 4"},
        {"answer's mission above 30", u"CAMPAIGN T\r\nNEXTQ Q 2 A 2 B 40\r\nEND_OF_CAMPAIGN",
         path + "mission number 40 out of range 0..30 at line 2"},
        {"four answers", u"CAMPAIGN T\r\nNEXTQ Q 4 A 1 B 2 C 3 D 4\r\nEND_OF_CAMPAIGN",
         path + "question with 4 answers, 3 answers at most at line 2"},
        {"a negative count of answers", u"CAMPAIGN T\r\nNEXTQ Q -1\r\nEND_OF_CAMPAIGN",
         path + "question with -1 answers, 3 answers at most at line 2"},
        {"a map that climbs out", u"CAMPAIGN T\r\nMAP ..\\x\r\nEND_OF_CAMPAIGN",
         path + "bad map name '..\\x' at line 2"},
        {"a map of two folders", u"CAMPAIGN T\r\nMAP \"a/b\"\r\nEND_OF_CAMPAIGN",
         path + "bad map name 'a/b' at line 2"},
        {"a number that is none", u"CAMPAIGN T\r\nPREV x1\r\nEND_OF_CAMPAIGN", "'x1' is not a valid integer value"},
    };
    const std::u16string good = u"CAMPAIGN Good MISSION 1 MAP 01 NEXT 2 END_OF_CAMPAIGN";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs data files of its own, so the setup of the case before it is dropped
        // before the new files are opened.
        core::ResetDataSetup();
        OpenData({{"Campaigns\\Ok\\missions.dat", fixtures::WideFileBytes(good)},
                  {"Campaigns\\Am\\missions.dat", fixtures::WideFileBytes(c.definition)}});
        // A good campaign is loaded first so that there is something to lose. Several of the bad
        // definitions fail only after their title or a mission has been read, so a loader that
        // filled LoadedCampaign while reading would leave a mixture of both.
        LoadCampaignDefinition("Ok");
        EXPECT_EQ(ErrorOf([] { LoadCampaignDefinition("Am"); }), c.error);
        EXPECT_EQ(CampaignName, "Ok");
        EXPECT_EQ(LoadedCampaign.title, u"Good");
        EXPECT_EQ(LoadedCampaign.missions[1].map, "01");
    }

    // A campaign that is not there, and names that would leave the campaigns' folder or the saves folder.
    EXPECT_EQ(ErrorOf([] { LoadCampaignDefinition("Ru"); }), "Cannot open Campaigns\\Ru\\missions.dat");
    // These are refused by their form, before a file is looked for, which is why the message
    // differs from the one for "Ru". The empty name is among them, because it would lead to the
    // campaigns' folder itself.
    for (const char* name : {"..", "..\\Am", "A/m", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([name] { LoadCampaignDefinition(name); }), "Bad campaign name '" + std::string(name) + "'");
    }
    EXPECT_EQ(CampaignName, "Ok");
}

TEST_F(CampaignTreeTest, SaveNamesBothWays) {
    OpenDataWithDefinition(TreeDefinition);
    LoadCampaignDefinition("Am");
    struct Case {
        const char* file;
        int32_t mission;
        std::vector<int32_t> path;
        int difficulty, medals;
        bool playedThrough;
        const char* name;  // the node's save name
    };
    // The last letter holds three marks: counted from A it is the difficulty less 1, plus 3 for
    // each medal, plus 12 if played through. Q is 16 letters after A, which is 1 + 3 + 12:
    // difficulty 2, one medal, played through. A letter behind the map number adds to the mission,
    // 4 for "a" and 8 for "b", so 05a is mission 9 and 22b is mission 30.
    const Case cases[] = {
        {"Am05-0$2$Q", 5, {0, 2}, 2, 1, true, "Am05-0$2$Q"},
        {"Am05-0$B.txt", 5, {0}, 2, 0, false, "Am05-0$B"},
        {"Am05a-0$1$B.tvp", 9, {0, 1}, 2, 0, false, "Am05a-0$1$B"},
        {"Am05b-0$B.txt", 13, {0}, 2, 0, false, "Am05b-0$B"},
        {"AmDEMO05-0$B.txt", 5, {0}, 2, 0, false, "Am05-0$B"},
        {"aMdemo05-0$B.TxT", 5, {0}, 2, 0, false, "Am05-0$B"},
        {"Am01-12$0$3$A.txt", 1, {12, 0, 3}, 1, 0, false, "Am01-12$0$3$A"},
        {"Am01-0$L.txt", 1, {0}, 3, 3, false, "Am01-0$L"},
        {"Am01-0$M.txt", 1, {0}, 1, 0, true, "Am01-0$M"},
        {"Am01-0$X.txt", 1, {0}, 3, 3, true, "Am01-0$X"},
        {"Am00-0$A.txt", 0, {0}, 1, 0, false, "Am-0$A"},
        {"Am30-0$A.tvp", 30, {0}, 1, 0, false, "Am-0$A"},
        {"Am22b-0$A.tvp", 30, {0}, 1, 0, false, "Am-0$A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<CampaignSaveMarks> marks = DecodeCampaignSaveName(c.file);
        ASSERT_TRUE(marks);
        EXPECT_EQ(marks->mission, c.mission);
        EXPECT_EQ(marks->path, c.path);
        EXPECT_EQ(marks->difficulty, c.difficulty);
        EXPECT_EQ(marks->medals, c.medals);
        EXPECT_EQ(marks->playedThrough, c.playedThrough);

        // The way back uses the map of the mission in the loaded definition, so a definition has
        // to be loaded first. Missions 0 and 30 have no map and their names lose the number, as in
        // "Am-0$A". DEMO and the file's extension are dropped too, so a name need not come back as
        // it was.
        tcampsave node;
        node.mission = c.mission;
        node.path = c.path;
        node.difficulty = static_cast<uint8_t>(c.difficulty);
        node.medals = static_cast<uint8_t>(c.medals);
        node.playedThrough = c.playedThrough;
        EXPECT_EQ(CampaignSaveName(node), c.name);
    }

    // The root is named by the campaign; a placeholder's letter, computed in 8 bits, is "?".
    EXPECT_EQ(CampaignSaveName(tcampsave()), "Am");
    ScanCampaignSaves();
    // The placeholder is the first child of the root, so it gets mission 1 and the path 0. Its
    // letter is no valid mark, which keeps it from being mistaken for a played mission.
    const tcampsave* next = AddCampaignNextNode(CampaignRoot());
    EXPECT_EQ(next->name, "Am01-0$?");
    EXPECT_EQ(next->difficulty, PlaceholderDifficulty);
}

TEST_F(CampaignTreeTest, NamesThatDoNotDecode) {
    OpenDataWithDefinition(TreeDefinition);
    LoadCampaignDefinition("Am");
    // Thirty-one levels of "0$"; cutting off the first two characters leaves thirty. As the name
    // with thirty decodes, the refusal of the last name in the list can only come from its one
    // level more.
    std::string thirtyOne;
    for (int i = 0; i < 31; ++i) thirtyOne += "0$";
    const std::string thirty = thirtyOne.substr(2);
    ASSERT_TRUE(DecodeCampaignSaveName("Am01-" + thirty + "A.txt"));  // 30 levels are the most

    const std::vector<std::string> names = {
        "Amnotes.txt",                  // no mission number
        "Am5-0$B.txt",                  // one digit
        "Am+5-0$B.txt",                 // a sign is no digit
        "Am05-x$B.txt",                 // not a number between "$"
        "Am05-0$$B.txt",                // an empty number
        "Am05-0$1B.txt",                // a number without its "$"
        "Am05-B.txt",                   // no path
        "Am05-0$Y.txt",                 // the letter after "X"
        "Am05-0$b.txt",                 // a small letter
        "Am05-0$.txt",                  // no letter
        "Am31-0$A.txt",                 // mission above 30
        "Am99-0$A.txt",                 // mission above 30
        "Am23b-0$A.txt",                // 23 + 8
        "Am05b",                        // too short
        "Ru05-0$B.txt",                 // another campaign
        "A",                            // shorter than the campaign name
        "Am01-" + thirtyOne + "A.txt",  // 31 levels
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DecodeCampaignSaveName(name));
    }
}

// The fixture's tree, from the save files (the times follow the names' order but for the newest):
//   root                      x 0.875   (the mean of its first and last child)
//     Am01-1$C                x 0       a leaf: one unit at its left
//     Am01-0$B                x 1.75    the mean of 1 and 2.5
//       Am02-0$1$E            x 1       the mean of its only child
//         Am03-0$1$0$B        x 1
//       Am03-0$0$B            x 2.5     the mean of 2 and 3
//         Am04-0$0$1$B        x 2
//         Am05-0$0$0$N        x 3
TEST_F(CampaignTreeTest, ScanningSaveFilesRebuildsTheTree) {
    // The files are given in neither the order of the tree nor that of their times, and some
    // differ in letter case and extension. The scan has to find each parent from the path alone:
    // the file with path 0 1 0 belongs below the one with path 0 1.
    OpenDataWithDefinition(TreeDefinition);
    SelectProfile();
    WriteSave("Am01-0$B.txt", T1);
    WriteSave("Am01-1$C.txt", T3);
    WriteSave("Am02-0$1$E.tvp", T1);
    WriteSave("am03-0$0$B.TXT", T2);
    WriteSave("Am03-0$1$0$B.txt", T1);
    WriteSave("Am04-0$0$1$B.txt", T4);  // the newest
    WriteSave("Am05-0$0$0$N.txt", T2);
    WriteSave("Amnotes.txt", T4 + 1);  // newer, but no save
    WriteSave("Ru01-0$B.txt", T1);     // another campaign's
    WriteSave("Am01-2$B.sav", T1);     // not a save file

    LoadCampaignDefinition("Am");
    ASSERT_NE(CampaignRoot(), nullptr);
    // Among children the higher number comes first, so Am01-1$C stands left of Am01-0$B. The row
    // follows the mission and not the depth: Am03-0$0$B is two levels down but in row 3. Names are
    // made anew from the decoded marks, which is why the file written as "am03-0$0$B.TXT" appears
    // in the usual spelling.
    EXPECT_EQ(Tree(), (std::vector<std::string>{
                          "Am [] x 0.875 row 0 d0 m0",
                          "  Am01-1$C [1] x 0 row 1 d3 m0",
                          "  Am01-0$B [0] x 1.75 row 1 d2 m0",
                          "    Am02-0$1$E [0 1] x 1 row 2 d2 m1",
                          "      Am03-0$1$0$B [0 1 0] x 1 row 3 d2 m0",
                          "    Am03-0$0$B [0 0] x 2.5 row 3 d2 m0",
                          "      Am04-0$0$1$B [0 0 1] x 2 row 4 d2 m0",
                          "      Am05-0$0$0$N [0 0 0] x 3 row 5 d2 m0 *",
                      }));
    // Only the name that begins like a save of this campaign, has the right extension and still
    // doesn't decode is logged. The other campaign's file and the one with another extension are
    // passed over without a line.
    EXPECT_EQ(FlowLogLines(), std::vector<std::string>{"Campaign save skipped: Amnotes.txt"});
    EXPECT_TRUE(std::filesystem::exists(SavesFolder() / "Amnotes.txt"));

    // The scan returns the newest save by its time. Amnotes.txt is newer still but must not win,
    // since it has no node. The lookup below ignores letter case and the extension, so asking for
    // a .tvp finds the node of a .txt.
    const tcampsave* newest = ScanCampaignSaves();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->name, "Am04-0$0$1$B");
    EXPECT_EQ(FindCampaignSave("AM04-0$0$1$B.tvp"), newest);
}

TEST_F(CampaignTreeTest, AmongEqualTimesThePackedSaveIsTheNewest) {
    OpenDataWithDefinition(TreeDefinition);
    SelectProfile();
    WriteSave("Am01-0$B.txt", T2);
    WriteSave("Am02-0$0$B.tvp", T2);
    WriteSave("Am01-1$B.txt", T2);
    LoadCampaignDefinition("Am");
    // All three files have the same time, so the time alone leaves the choice open and the .tvp
    // decides it.
    const tcampsave* newest = ScanCampaignSaves();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->name, "Am02-0$0$B");
}

TEST_F(CampaignTreeTest, WithoutAProfileOrSavesThereIsNoTreeOrNewest) {
    OpenDataWithDefinition(TreeDefinition);
    // A save file lies ready, but no profile is selected, so loading the definition builds no
    // tree. A null root therefore means no profile, and a root without children means a profile
    // without saves.
    WriteSave("Am01-0$B.txt", T1);
    LoadCampaignDefinition("Am");
    EXPECT_EQ(CampaignRoot(), nullptr);

    // A profile without a saves folder: the root alone.
    SelectProfile("Nobody");
    LoadCampaignDefinition("Am");
    EXPECT_EQ(Tree(), std::vector<std::string>{"Am [] x 0 row 0 d0 m0"});
    EXPECT_EQ(ScanCampaignSaves(), nullptr);
}

class CampaignEditTest : public fixtures::CampaignTest {
protected:
    // The profile has to be selected before the definition is loaded, because it is the load that
    // builds the tree, and without a profile `root` would stay null.
    void SetUp() override {
        CampaignTest::SetUp();
        OpenDataWithDefinition(TreeDefinition);
        SelectProfile();
        LoadCampaignDefinition("Am");
        root = CampaignRoot();
    }
    // A won mission below the parent, with its save file.
    tcampsave* Won(tcampsave* parent, int32_t answer = 1) {
        tcampsave* node = AddCampaignChild(parent, answer, 2, 1, false);
        WriteSave(node->name + ".txt", T1);
        return node;
    }
    static std::vector<std::string> Names(const tcampsave& node) {
        std::vector<std::string> names;
        for (const auto& child : node.children) names.push_back(child->name);
        return names;
    }

    tcampsave* root = nullptr;
};

TEST_F(CampaignEditTest, ChildrenAreNumberedAndListedNewestFirst) {
    tcampsave* first = Won(root);
    EXPECT_EQ(first->path, std::vector<int32_t>{0});
    EXPECT_EQ(first->mission, 1);  // below the root, whatever the answer
    tcampsave* second = AddCampaignChild(root, 3, 3, 2, true);
    EXPECT_EQ(second->path, std::vector<int32_t>{1});
    EXPECT_EQ(second->mission, 1);
    // Difficulty 3, two medals and played through give 2 + 6 + 12 = 20, and U is the twentieth
    // letter after A.
    EXPECT_EQ(second->name, "Am01-1$U");
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"Am01-1$U", "Am01-0$E"}));

    // The mission follows the parent's mission for the answer.
    EXPECT_EQ(AddCampaignChild(second, 1, 1, 0, false)->mission, 2);
    tcampsave* right = AddCampaignChild(second, 2, 1, 0, false);
    EXPECT_EQ(right->mission, 3);
    EXPECT_EQ(right->path, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(right->parent, second);
    // Laid out again: the newest child is the left one.
    EXPECT_EQ(right->x, 0);
    // `second` is the newer child and its two children take the places 0 and 1, so `first`, the
    // next leaf to the right, moves to 2. Positions read before a change of the tree are out of
    // date after it.
    EXPECT_EQ(first->x, 2);

    // Answers outside 1..3 add nothing.
    for (int32_t answer : {0, 4}) {
        // The numbers just outside both ends of the range. The error has to come before the node
        // is linked in, which the unchanged number of children shows.
        SCOPED_TRACE(answer);
        EXPECT_EQ(ErrorOf([&] { AddCampaignChild(second, answer, 1, 0, false); }),
                  "Answer " + std::to_string(answer) + " out of range 1..3");
        EXPECT_EQ(second->children.size(), 2u);
    }
}

TEST_F(CampaignEditTest, ABranchHoldsThirtyLevelsAtMost) {
    tcampsave* node = root;
    // The definition ends at mission 4, but the branch goes on below it: nothing but the number of
    // levels stops it. The limit is the same one that the decoding of save names has, so every
    // node that can be made has a name that can be read back.
    for (int level = 1; level <= MaxCampaignLevels; ++level) node = AddCampaignChild(node, 1, 1, 0, false);
    EXPECT_EQ(node->path.size(), 30u);
    const std::string error = ErrorOf([&] { AddCampaignNextNode(node); });
    EXPECT_EQ(error, "The campaign branch of " + node->name + " has 30 levels, the most it can have");
    EXPECT_TRUE(node->children.empty());
}

TEST_F(CampaignEditTest, RemovingANodePutsItsChildrenInItsPlace) {
    tcampsave* oldest = Won(root);
    tcampsave* middle = Won(root);
    tcampsave* newest = Won(root);
    Won(middle, 1);
    Won(middle, 2);
    const std::vector<std::string> middleChildren = Names(*middle);
    ASSERT_EQ(middleChildren, (std::vector<std::string>{"Am03-1$1$E", "Am02-1$0$E"}));
    // Two separate handles refer to the same node. The removal is given only one of them, yet both
    // must read as none afterwards.
    CurrentCampaignNode = middle;
    CampaignNodeRef chosen = middle;

    RemoveCampaignSave(chosen);
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(CurrentCampaignNode);  // a handle of a freed node reads as none
    // The children move up in their order, between the newer and the older neighbour of the
    // removed node. They keep their names and paths, so Am03-1$1$E now hangs directly below the
    // root with a path of two numbers; the length of a path is no measure of the depth after a
    // removal.
    EXPECT_EQ(Names(*root), (std::vector<std::string>{newest->name, "Am03-1$1$E", "Am02-1$0$E", oldest->name}));
    for (const auto& child : root->children) EXPECT_EQ(child->parent, root);
    EXPECT_EQ(oldest->x, 3);  // laid out again
    // Only the removed node's own file, Am01-1$E.txt, is gone. Those of its children stay, as the
    // children do.
    EXPECT_EQ(SaveFiles(),
              (std::vector<std::string>{"Am01-0$E.txt", "Am01-2$E.txt", "Am02-1$0$E.txt", "Am03-1$1$E.txt"}));

    // None and the root are left alone.
    CampaignNodeRef none;
    RemoveCampaignSave(none);
    CampaignNodeRef rootRef = root;
    RemoveCampaignSave(rootRef);
    EXPECT_EQ(CampaignRoot(), root);
    EXPECT_EQ(root->children.size(), 4u);
}

TEST_F(CampaignEditTest, DeletingASubtreeDeletesEverySaveFileBelowIt) {
    tcampsave* kept = Won(root);
    tcampsave* doomed = Won(root);
    tcampsave* child = Won(doomed);
    Won(child);
    // The doomed node now has a plain and a packed file, and both have to go. The other file
    // written here is no save and must survive even the deletion below the root. The handle is on
    // a node further down, which is freed along with its parent.
    WriteSave(doomed->name + ".tvp", T1);
    WriteSave("notes.doc", T1);
    CampaignNodeRef held = child;

    DeleteCampaignSubtree(doomed);
    EXPECT_FALSE(held);
    EXPECT_EQ(Names(*root), std::vector<std::string>{kept->name});
    EXPECT_EQ(kept->x, 0);
    EXPECT_EQ(SaveFiles(), (std::vector<std::string>{"Am01-0$E.txt", "notes.doc"}));

    // Of the root only its descendants go.
    DeleteCampaignSubtree(root);
    EXPECT_EQ(CampaignRoot(), root);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"notes.doc"});
}

TEST_F(CampaignEditTest, FindingNodesByPlaceAndByName) {
    tcampsave* left = Won(root);   // x 1 once the second is added
    tcampsave* right = Won(root);  // x 0
    tcampsave* below = Won(left);
    ASSERT_EQ(right->x, 0);
    ASSERT_EQ(left->x, 1);

    struct Case {
        int32_t row;
        double x;
        tcampsave* found;
    };
    // A node covers its row from its own x up to, but not including, x + 1: 0.999 still finds the
    // node at 0, and 1.0 already the one at 1. Beyond the last node and left of the first there is
    // nothing, nor in a row where no node covers the place.
    const Case cases[] = {
        {1, 0.0, right},    {1, 0.999, right}, {1, 1.0, left},    {1, 1.5, left}, {1, 2.0, nullptr},
        {1, -0.5, nullptr}, {2, 1.0, below},   {2, 0.0, nullptr}, {0, 0.5, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.x));
        EXPECT_EQ(FindCampaignNodeAt(c.row, c.x), c.found);
    }

    // Letter case aside; from a node its own subtree and its later siblings', never the earlier ones'.
    EXPECT_EQ(SearchCampaignNode("am01-0$e", root), left);
    // `right` was added later and is therefore listed before `left`. A search that starts at
    // `right` goes on to `left` and finds the node below it, while one that starts at `left`
    // doesn't turn back to `right`. To search the whole tree, start at the root.
    EXPECT_EQ(SearchCampaignNode(platform::FoldLower(below->name), right), below);
    EXPECT_EQ(SearchCampaignNode(right->name, left), nullptr);
    EXPECT_EQ(SearchCampaignNode("Am01-9$E", root), nullptr);
    EXPECT_EQ(FindCampaignSave(below->name + ".txt"), below);
    EXPECT_EQ(FindCampaignSave("AM01-1$E"), right);
}

TEST_F(CampaignEditTest, ARescanFreesTheOldTreeAndFindsTheSavesAgain) {
    tcampsave* first = Won(root);
    Won(first);
    AddCampaignNextNode(first);  // a placeholder has no file
    CurrentCampaignNode = first;

    // The scan builds the tree from the files alone, so the placeholder, which exists only in
    // memory, is gone afterwards. `first` and `root` point to freed nodes from here on and must
    // not be used; the handle shows this by reading as none, even though a node of the same name
    // exists again.
    ScanCampaignSaves();
    EXPECT_FALSE(CurrentCampaignNode);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Am [] x 0 row 0 d0 m0", "  Am01-0$E [0] x 0 row 1 d2 m1",
                                                "    Am02-0$0$E [0 0] x 0 row 2 d2 m1"}));
}

}  // namespace
}  // namespace flow
