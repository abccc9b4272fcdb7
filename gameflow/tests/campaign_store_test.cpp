// The campaign store: its tables, the characters taken from humans and given to creation templates, the text file
// and its packed form, and what failing writes and damaged files leave.
#include "gameflow/campaign_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/keyword_reader.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/random_streams.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/campaign_files.h"
#include "tests/fixtures/recording_world_hooks.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/portraits.h"
#include "world/world_reset.h"

namespace fs = std::filesystem;

namespace flow {
namespace {

using fixtures::RecordingWorldHooks;
using zorl::ScopedVar;
using zorl::tvar;

// Runs the store against a folder tree on disk, an emptied world and the portraits that `faces`
// supplies. The stores, the world and the random streams outlive a single test, so SetUp and
// TearDown both reset them; entries left behind by one test would change what the next one counts.
class CampaignStoreTest : public fixtures::CampaignTest {
protected:
    // The base class goes first, since the folder tree and the data calls used below come from it.
    // The fixed seed gives every test the same start of the random streams, so a failure that
    // hangs on a drawn direction can be repeated.
    void SetUp() override {
        CampaignTest::SetUp();
        world::ResetWorldState();
        ClearCampaignStores();
        portraits_.emplace(world::CurrentPortraits, world::SetPortraits, &faces);
        OpenData({{"Texts\\none.txt", fixtures::Bytes("")}});
        SelectProfile();
        core::SeedRandomStreams(5);
    }
    // An armed file failure is dropped first, because a test that stopped at an assertion may have
    // left one, and it would then hit the cleaning up. The stores and the world can hold
    // portraits, so they are emptied while the recording portraits are still installed.
    void TearDown() override {
        platform::ClearFileFailures();
        ClearCampaignStores();
        world::ResetWorldState();
        portraits_.reset();
        core::ResetRandomStreams();
        CampaignTest::TearDown();
    }

    // A human in slot `number` with every field the store carries set from `seed`.
    static world::tclovek& Human(int32_t number, int32_t seed) {
        // The values follow from `seed`, so a test can tell from a stored entry which human it
        // came from. Seed 2 gives "Human 2", importance 3, attributes 4 and 5, face seed 22 and
        // experience 201 to 204.
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        EXPECT_NE(h, nullptr);
        h->lives = 1000;
        h->nation = 2;
        h->name = "Human " + std::to_string(seed);
        h->gender = 2;
        h->humanClass = 3;
        h->importance = static_cast<int16_t>(seed + 1);
        h->faceSeed = seed * 11;
        h->attributes[1] = static_cast<int16_t>(seed + 2);
        h->attributes[2] = static_cast<int16_t>(seed + 3);
        // Attributes and skills of a human are filled from index 1 here, while the store's own
        // entries, as Entry() builds them, start at index 0. Code that carries one into the other
        // has to shift the index.
        for (int32_t k = 1; k <= 4; ++k) {
            h->baseSkill[k] = static_cast<uint8_t>(k);
            h->skillLevel[k] = static_cast<uint8_t>(k + 4);
            h->experience[k] = seed * 100 + k;
        }
        h->lastMission = 4;
        h->aggressivity = -7;
        h->speaker = 'x';
        h->voice = 9;
        h->faceSource = world::FaceSource::Gallery;
        h->galleryName = "gal";
        h->faceIndex = seed;
        return *h;
    }

    // Builds a script list of integers. The cursor starts at null for the new list and is handed
    // from one append to the next. The result is a bare value, which the callers put into a
    // ScopedVar.
    static tvar Numbers(std::initializer_list<int32_t> numbers) {
        tvar list{};
        zorl::set_var_empty_list(list);
        zorl::ListNode* cursor = nullptr;
        for (int32_t n : numbers) zorl::list_append_int(list, cursor, n);
        return list;
    }

    // The saves folder as the game spells it, with backslashes and one at the end, so that a file
    // name can be appended directly. Checks on the disk use SavesFolder() instead, which gives a
    // path.
    std::string SavesFolderName() const { return core::UserProfileFolder() + profile + "\\CampaignSaves\\"; }

    // Declared before `portraits_`, which is given its address: members are destroyed in reverse
    // order, so the installed device goes before the object it points to.
    RecordingWorldHooks faces;

private:
    std::optional<platform::ScopedDevice<world::Portraits>> portraits_;
};

// Makes one entry that is not yet linked to another. A dead one keeps its defaults beyond the
// flag, because the file holds nothing but the word DEAD for it and other values would not survive
// a round trip. For the portrait kind the caller has to attach the portrait itself.
std::unique_ptr<tcharacterlist> Entry(bool alive, uint8_t faceKind, const std::string& name) {
    auto c = std::make_unique<tcharacterlist>();
    c->alive = alive;
    if (!alive) return c;
    c->nation = 3;
    c->name = name;
    c->sex = 1;
    c->humanClass = 4;
    c->importance = 100;
    c->faceKind = faceKind;
    c->randomSeed = -5;
    c->attributes[0] = 8;
    c->attributes[1] = -9;
    // Every skill gets its own numbers, level 0 to 3 with experience 7, 1007, 2007 and 3007, so
    // that swapped or shifted skills show in the comparison.
    for (int k = 0; k < 4; ++k) {
        c->skillLevels[k] = k;
        c->skillExperience[k] = 1000 * k + 7;
    }
    c->lastMission = 12;
    c->character = 33;
    c->letter = 'q';
    c->voice = 14;
    if (faceKind == StoreFaceKind::Gallery) {
        c->gallery = "Faces Am";
        c->faceNumber = 6;
    }
    return c;
}

// Everything a character carries, one line, the portrait as its face.
std::string Shown(const tcharacterlist& c) {
    // The portrait goes in by its face and not by its address, since a loaded character has
    // another portrait object than the one that was saved and the two lines must still be equal.
    std::string out = std::to_string(c.alive) + " " + std::to_string(c.nation) + " " + c.name + " " +
                      std::to_string(c.sex) + " " + std::to_string(c.humanClass) + " " + std::to_string(c.importance) +
                      " " + std::to_string(c.faceKind) + " " + c.gallery + " " + std::to_string(c.faceNumber) + " " +
                      RecordingWorldHooks::FaceOf(c.portrait) + " " + std::to_string(c.randomSeed) + " " +
                      std::to_string(c.attributes[0]) + " " + std::to_string(c.attributes[1]);
    for (int k = 0; k < 4; ++k)
        out += " " + std::to_string(c.skillLevels[k]) + "/" + std::to_string(c.skillExperience[k]);
    out += " " + std::to_string(c.experienceGiven) + " " + std::to_string(c.lastMission) + " " +
           std::to_string(c.character) + " " + std::string(1, c.letter) + " " + std::to_string(c.voice);
    return out;
}

// Walks the chain through `next` and gives one line per entry, the dead ones included. A name that
// is not stored gives the single line "missing", while a stored name without characters gives an
// empty list, so the two cases stay apart. Looking up with find() adds no entry to the map.
std::vector<std::string> ShownList(const std::string& identifier, int32_t set) {
    std::vector<std::string> out;
    const auto& characters = CampaignStore(set).characters;
    const auto found = characters.find(identifier);
    if (found == characters.end()) return {"missing"};
    for (const tcharacterlist* c = found->second.get(); c != nullptr; c = c->next.get()) out.push_back(Shown(*c));
    return out;
}

// A set of every kind of value and every kind of character goes to a file and comes back equal; 1/3 comes back to
// the bit, and the nested list is written as the format shows it.
TEST_F(CampaignStoreTest, EveryValueAndCharacterRoundTrips) {
    ScopedVar v;
    zorl::set_var_int(v.v, -42);
    StoreVariable("count", v.v, 0);
    zorl::set_var_real(v.v, 2.5);
    StoreVariable("half", v.v, 0);
    zorl::set_var_real(v.v, 1.0 / 3.0);
    StoreVariable("third", v.v, 0);
    // Holds both spaces and quotes, so the writer has to mark the inner quotes in some way the
    // reader undoes; otherwise the string would end early and the words after it would be read as
    // something else.
    zorl::set_var_string(v.v, zorl::new_str_rec("say \"a b\" twice"));
    StoreVariable("text", v.v, 0);
    zorl::set_var_ref(v.v, zorl::ScopeGlobal, 12);
    v.v.frame = zorl::RefFrame{0, 0};
    StoreVariable("ref", v.v, 0);
    // A finalized variable is stored as well: a value that holds nothing still has to keep its
    // name in the file and come back with the same kind.
    zorl::finalize_var(v.v);
    StoreVariable("nothing", v.v, 0);
    {
        // (1, "a b", (2.5))
        ScopedVar inner;
        zorl::ListNode* cursor = nullptr;
        ScopedVar real;
        zorl::set_var_real(real.v, 2.5);
        zorl::list_append_var(inner.v, cursor, real.v);
        zorl::set_var_empty_list(v.v);
        // The cursor was last used for the inner list, so it goes back to null before the first
        // append to the outer one.
        cursor = nullptr;
        zorl::list_append_int(v.v, cursor, 1);
        ScopedVar text;
        zorl::set_var_string(text.v, zorl::new_str_rec("a b"));
        zorl::list_append_var(v.v, cursor, text.v);
        zorl::list_append_var(v.v, cursor, inner.v);
        StoreVariable("nested", v.v, 0);
    }

    // The chain is linked from its tail, because each entry owns the next one and a moved pointer
    // can't be used afterwards. The order in the store becomes dead, gallery, random, portrait.
    auto dead = Entry(false, 0, "");
    auto gallery = Entry(true, StoreFaceKind::Gallery, "Mara Lind");
    auto random = Entry(true, StoreFaceKind::Random, "Orm");
    auto portrait = Entry(true, StoreFaceKind::Portrait, "Pell");
    portrait->portrait = faces.CreatePortret(1);
    random->next = std::move(portrait);
    gallery->next = std::move(random);
    dead->next = std::move(gallery);
    CampaignStore(0).characters.emplace("team", std::move(dead));
    // A name with a null chain is a valid state of the store. It has to be written with a count of
    // zero and found again after the load, which the checks of "nobody" near the end look at.
    CampaignStore(0).characters.emplace("nobody", nullptr);

    // A list is written as the letter L and its count, then one entry per line, two spaces deeper
    // for each level of nesting. The inner list therefore counts as one of the three entries, and
    // its own 2.5 stands deeper still.
    const std::string text = CampaignStoreText(0);
    EXPECT_NE(text.find("  nested L 3\r\n"
                        "    I 1\r\n"
                        "    S \"a b\"\r\n"
                        "    L 1\r\n"
                        "      R 2.5\r\n"),
              std::string::npos)
        << text;

    std::vector<std::string> before;
    for (const auto& [name, stored] : CampaignStore(0).variables) before.push_back(name);
    const std::vector<std::string> team = ShownList("team", 0);
    ASSERT_EQ(team.size(), 4u);
    EXPECT_EQ(RecordingWorldHooks::FaceOf(CampaignStore(0).characters.at("team")->next->next->next->portrait), "p1");

    // Kept apart from the store, so that the comparison does not read what the load made.
    std::vector<ScopedVar> kept(before.size());
    // These copies are taken before the store is cleared. They are the only record of the old
    // values by the time the loaded ones are compared.
    for (size_t k = 0; k < before.size(); ++k) ASSERT_TRUE(FetchStoredVariable(before[k], kept[k].v, 0));

    const std::string path = tree.Folder() + "Stores/store.txt";
    SaveCampaignStore(path, 0, false);
    ClearCampaignStore(0);
    EXPECT_FALSE(HasStoredVariable("count", 0));
    LoadCampaignStore(path, 0);

    std::vector<std::string> after;
    for (const auto& [name, stored] : CampaignStore(0).variables) after.push_back(name);
    EXPECT_EQ(after, before);
    for (size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(before[k]);
        ScopedVar back;
        ASSERT_TRUE(FetchStoredVariable(before[k], back.v, 0));
        // The kind is compared separately from the value, so an integer that came back as a real
        // of the same size is noticed whatever values_equal makes of mixed kinds.
        EXPECT_EQ(back.v.kind, kept[k].v.kind);
        EXPECT_TRUE(zorl::values_equal(back.v, kept[k].v));
    }
    ScopedVar third;
    ASSERT_TRUE(FetchStoredVariable("third", third.v, 0));
    const double expected = 1.0 / 3.0;
    EXPECT_EQ(std::memcmp(&third.v.real, &expected, sizeof expected), 0);
    EXPECT_EQ(ShownList("team", 0), team);
    EXPECT_TRUE(HasStoredCharacters("nobody", 0));
    EXPECT_EQ(CountStoredCharacters("nobody", 0), 0);
    // Writing the loaded store again must give the same text. This catches a difference that the
    // comparisons above don't look at, such as an entry in another place.
    EXPECT_EQ(CampaignStoreText(0), text);
}

// A list a script nests 100,000 deep is written and read back without recursion.
TEST_F(CampaignStoreTest, ADeeplyNestedListReadsBackEqual) {
    ScopedVar deep;
    zorl::set_var_int(deep.v, 17);
    // Each call puts the value so far into a new list as its single entry, so 17 ends up below
    // 100,000 lists. The comparison at the end and the freeing of both values have to cope with
    // the same depth as the file code.
    for (int k = 0; k < 100000; ++k) zorl::list_wrap(deep.v);
    StoreVariable("deep", deep.v, 0);
    const std::string path = tree.Folder() + "deep.txt";
    SaveCampaignStore(path, 0, false);
    ClearCampaignStore(0);
    LoadCampaignStore(path, 0);
    ScopedVar back;
    ASSERT_TRUE(FetchStoredVariable("deep", back.v, 0));
    EXPECT_TRUE(zorl::values_equal(back.v, deep.v));
}

// The characters come from the humans of a script list; the templates get them back with a fresh direction.
TEST_F(CampaignStoreTest, CharactersFromHumansAndIntoTemplates) {
    world::tclovek& deadHuman = Human(3, 1);
    deadHuman.lives = 0;
    auto* vehicle = world::NewNumberedRecord<world::tvehicle>(4);
    ASSERT_NE(vehicle, nullptr);
    vehicle->lives = 1000;
    Human(5, 2);
    world::tclovek& generated = Human(6, 3);
    generated.faceSource = world::FaceSource::Generated;
    generated.portrait = faces.CreatePortret(2);

    ScopedVar list;
    // Of these five numbers only human 5 is taken: 3 has no lives left, 4 is a vehicle, and 0 and
    // 2001 name no object made here. The call returns false because no group of that name was
    // stored before, not because entries were passed over.
    list.v = Numbers({3, 4, 5, 0, 2001});
    EXPECT_FALSE(StoreCharacters("group", list.v, 0));
    EXPECT_EQ(CountStoredCharacters("group", 0), 1);
    EXPECT_EQ(CountStoredCharacters("GROUP", 0), 1);

    ScopedVar empty;
    zorl::set_var_empty_list(empty.v);
    // An empty list still stores the name, with no characters below it. Whoever wants to know
    // whether there is anyone to fetch has to ask for the count, not for the name.
    EXPECT_FALSE(StoreCharacters("empty", empty.v, 0));
    EXPECT_TRUE(HasStoredCharacters("empty", 0));
    EXPECT_EQ(CountStoredCharacters("empty", 0), 0);

    // Under another spelling of a stored name: replaced, and the answer says it existed.
    ScopedVar two;
    two.v = Numbers({6, 5});
    EXPECT_TRUE(StoreCharacters("Group", two.v, 0));
    EXPECT_EQ(CountStoredCharacters("group", 0), 2);
    // The list was {6, 5} and its order is kept, so the first entry is the human with the
    // generated face. The entry has a portrait object of its own, hence the check that the two
    // pointers differ.
    const tcharacterlist& first = *CampaignStore(0).characters.at("group");
    EXPECT_EQ(first.faceKind, StoreFaceKind::Portrait);
    EXPECT_EQ(RecordingWorldHooks::FaceOf(first.portrait), "p1");
    EXPECT_NE(first.portrait.get(), generated.portrait.get());
    ScopedVar value;
    zorl::set_var_int(value.v, 1);
    EXPECT_FALSE(StoreVariable("name", value.v, 1));
    zorl::set_var_int(value.v, 2);
    EXPECT_TRUE(StoreVariable("NAME", value.v, 1));
    ScopedVar got;
    ASSERT_TRUE(FetchStoredVariable("Name", got.v, 1));
    EXPECT_EQ(got.v.word, 2);
    // The second store under "NAME" replaced the value of "name" instead of adding a variable. The
    // next check shows that set 1 is separate from set 0.
    EXPECT_EQ(CampaignStore(1).variables.size(), 1u);
    EXPECT_FALSE(HasStoredVariable("name", 0));
}

TEST_F(CampaignStoreTest, FetchTakesTheKthEntryAndOneDrawOfItsStream) {
    Human(5, 2);
    Human(6, 3);
    ScopedVar list;
    list.v = Numbers({5, 6});
    StoreCharacters("group", list.v, 0);
    // A dead entry in front: k counts it.
    auto deadEntry = std::make_unique<tcharacterlist>();
    deadEntry->next = std::move(CampaignStore(0).characters.at("group"));
    CampaignStore(0).characters.at("group") = std::move(deadEntry);
    // The count leaves out the dead entry, although a fetch by position does not. A group of two
    // living characters can therefore have its last one at position 3.
    EXPECT_EQ(CountStoredCharacters("group", 0), 2);

    struct Case {
        int32_t k;
        std::string name;  // "" for no entry
    };
    // Positions start at 1, and anything below that gives the first entry, here the dead one with
    // its empty name. Position 4 is past the end. The humans were made with seeds 2 and 3 and
    // stand at positions 2 and 3, so the expected values further down can be worked out from k:
    // for k = 2 the fourth skill is 204.
    const Case cases[] = {{0, ""}, {-3, ""}, {2, "Human 2"}, {3, "Human 3"}, {4, "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const uint32_t seed = core::RandomStreamSeed(core::RandomStreamOf::CampaignStore);
        world::thumancreate t;
        // The template starts with an id and lives that the fetch must overwrite, so the checks
        // for 0 and 1000 can't pass on what was there before.
        t.id = 9;
        t.lives = 5;
        const bool found = FetchStoredCharacter("group", t, c.k, 0);
        const uint32_t after = core::RandomStreamSeed(core::RandomStreamOf::CampaignStore);
        if (c.name == "-") {
            EXPECT_FALSE(found);
            EXPECT_EQ(after, seed);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(t.id, 0);
        EXPECT_EQ(t.lives, 1000);
        EXPECT_EQ(t.name, c.name);
        // The stream is set back to where it stood before the fetch and drawn from once. The same
        // direction and the same seed afterwards prove that the fetch drew exactly once, with the
        // bound 6.
        core::SetRandomStreamSeed(core::RandomStreamOf::CampaignStore, seed);
        EXPECT_EQ(t.dir, core::DrawRandomStream(core::RandomStreamOf::CampaignStore, 6));
        EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::CampaignStore), after);
        if (c.name.empty()) continue;  // the dead entry: the rest is what its record holds
        EXPECT_EQ(t.nation, 2);
        EXPECT_EQ(t.gender, 2);
        EXPECT_EQ(t.humanClass, 3);
        EXPECT_EQ(t.faceSource, world::FaceSource::Gallery);
        EXPECT_EQ(t.galleryName, "gal");
        EXPECT_TRUE(t.skillsAreExperience);
        EXPECT_EQ(t.baseSkills[2], 2);
        EXPECT_EQ(t.skills[4], c.k * 100 + 4);
        EXPECT_EQ(t.attributes[1], c.k + 2);
        EXPECT_EQ(t.aggressivity, -7);
        EXPECT_EQ(t.speaker, 'x');
        EXPECT_EQ(t.lastMission, 4);
        EXPECT_EQ(t.faceSeed, c.k * 11);
    }

    // Names that are not stored change nothing.
    const std::string text = CampaignStoreText(0);
    const uint32_t seed = core::RandomStreamSeed(core::RandomStreamOf::CampaignStore);
    world::thumancreate t;
    t.lives = 5;
    EXPECT_FALSE(FetchStoredCharacter("strangers", t, 1, 0));
    EXPECT_EQ(t.lives, 5);
    EXPECT_EQ(CountStoredCharacters("strangers", 0), 0);
    EXPECT_FALSE(HasStoredCharacters("strangers", 0));
    EXPECT_FALSE(DeleteStoredCharacters("strangers", 0));
    ScopedVar target;
    zorl::set_var_int(target.v, 8);
    EXPECT_FALSE(FetchStoredVariable("strangers", target.v, 0));
    EXPECT_EQ(target.v.word, 8);
    EXPECT_FALSE(HasStoredVariable("strangers", 0));
    EXPECT_FALSE(DeleteStoredVariable("strangers", 0));
    EXPECT_EQ(CampaignStoreText(0), text);
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::CampaignStore), seed);
    EXPECT_TRUE(DeleteStoredCharacters("GROUP", 0));
    EXPECT_FALSE(HasStoredCharacters("group", 0));
}

// A character carried through the store keeps its voice, whatever voice its portrait or gallery face would give.
TEST_F(CampaignStoreTest, ACharacterComesBackWithTheVoiceItWasStoredWith) {
    faces.voice = 5;  // the faces' own voice
    // The voices 4, 3 and 2 differ from each other, from the faces' 5 and from the 9 that Human()
    // sets, so a wrong one tells where it came from. Human 6 has a portrait, the other two a
    // gallery face.
    const struct {
        int32_t number;
        uint8_t voice;
        bool portrait;
    } stored[] = {{5, 4, false}, {6, 3, true}, {7, 2, false}};
    ScopedVar list;
    list.v = Numbers({5, 6, 7});
    for (const auto& c : stored) {
        world::tclovek& h = Human(c.number, c.number);
        h.voice = c.voice;
        if (c.portrait) {
            h.faceSource = world::FaceSource::Generated;
            h.portrait = faces.CreatePortret(2);
        }
    }
    StoreCharacters("group", list.v, 0);
    for (int32_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        world::thumancreate t;
        ASSERT_TRUE(FetchStoredCharacter("group", t, k, 0));
        t.placed = false;
        const world::tclovek* made = world::NewHumanObject(t, false);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->voice, stored[k - 1].voice);
    }
}

TEST_F(CampaignStoreTest, LennaIsReadAsBrackwell) {
    // The text holds no variables and one group with a single dead entry. That is enough, because
    // the name alone is replaced while reading, and a group counts as stored even when nobody in
    // it is alive.
    ReadCampaignStoreText("t", fixtures::Bytes("VARIABLES 0 CHARACTERS 1 Lenna 1 DEAD END"), 0);
    EXPECT_TRUE(HasStoredCharacters("Brackwell", 0));
    EXPECT_FALSE(HasStoredCharacters("Lenna", 0));
}

// Packed into a profile's campaign saves: only the pack is left, and the store loads back through it.
TEST_F(CampaignStoreTest, APackedSaveLeavesOnlyThePack) {
    ScopedVar v;
    zorl::set_var_int(v.v, 5);
    StoreVariable("carried", v.v, 0);
    tree.Write("UserProfiles/Tester/CampaignSaves/Am01-0$A.txt", "old plain store");
    const std::string path = SavesFolderName() + "Am01-0$A.txt";
    // The caller passes the name of the plain file in both directions. Saving turns it into the
    // .tvp beside it and deletes the plain file, and loading finds the pack although no .txt is
    // there any more.
    SaveCampaignStore(path, 0, true);
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"Am01-0$A.tvp"});

    ClearCampaignStore(0);
    LoadCampaignStore(path, 0);
    ScopedVar back;
    ASSERT_TRUE(FetchStoredVariable("carried", back.v, 0));
    EXPECT_EQ(back.v.word, 5);
    // The pack is attached for the length of the load at most. If it stayed linked, the store's
    // file would go on being visible among the game's data.
    EXPECT_TRUE(core::GamePak().Links().empty());
    EXPECT_FALSE(core::GamePak().Vfs().FileExists("Am01-0$A.txt"));

    // Outside the profiles the plain form is written whatever is asked.
    const std::string outside = tree.Folder() + "Campaigns\\Am\\Start.txt";
    SaveCampaignStore(outside, 0, true);
    EXPECT_TRUE(fs::is_regular_file(tree.Root() / "Campaigns" / "Am" / "Start.txt"));
    EXPECT_FALSE(fs::exists(tree.Root() / "Campaigns" / "Am" / "Start.tvp"));
}

// Whichever write or rename of a packed save fails, the old pack and plain file stay as they were, no temporary
// file is left, and the caller gets the PakError.
TEST_F(CampaignStoreTest, AFailedPackedSaveLosesNothing) {
    ScopedVar v;
    zorl::set_var_int(v.v, 1);
    StoreVariable("old", v.v, 0);
    // The first save makes the old pack, and the plain file is written after it, since a packed
    // save would have deleted it. Both are then there to be lost. The variable "new" makes the
    // next save differ from the old pack, so a pack replaced too early would show in its bytes.
    const std::string path = SavesFolderName() + "Am02-0$1$B.txt";
    SaveCampaignStore(path, 0, true);
    tree.Write("UserProfiles/Tester/CampaignSaves/Am02-0$1$B.txt", "old plain");
    const std::vector<uint8_t> oldPack = platform::ReadFileBytes(SavesFolder() / "Am02-0$1$B.tvp");
    zorl::set_var_int(v.v, 2);
    StoreVariable("new", v.v, 0);

    core::ResetLogChannels();  // no log writes among the counted ones
    // The text, the pack's entry and its directory are written; the pack is renamed into place.
    const std::pair<platform::FileOp, int> kinds[] = {{platform::FileOp::Write, 3}, {platform::FileOp::Rename, 1}};
    for (const auto& [op, failures] : kinds) {
        int n = 1;
        // Makes the first, second, third and further operation of the kind fail in turn, until a
        // save goes through because it has fewer operations than n. With three writes the fourth
        // round succeeds, with one rename the second. The limit of 50 ends the loop if saving
        // fails for another reason.
        for (;; ++n) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + "/" + std::to_string(n));
            ASSERT_LT(n, 50);
            platform::FailNthFileOp(op, n);
            bool failed = false;
            try {
                SaveCampaignStore(path, 0, true);
            } catch (const core::PakError&) {
                failed = true;
            }
            // In the round that succeeds the failure was never used up, so it has to be disarmed
            // before the files are read, compared and written back.
            platform::ClearFileFailures();
            if (!failed) break;
            EXPECT_EQ(platform::ReadFileBytes(SavesFolder() / "Am02-0$1$B.tvp"), oldPack);
            EXPECT_EQ(fixtures::ReadText(SavesFolder() / "Am02-0$1$B.txt"), "old plain");
            EXPECT_EQ(SaveFiles(), (std::vector<std::string>{"Am02-0$1$B.tvp", "Am02-0$1$B.txt"}));
        }
        EXPECT_EQ(n, failures + 1);
        // The save that went through: the plain file is gone; put the old state back for the next kind.
        EXPECT_EQ(SaveFiles(), std::vector<std::string>{"Am02-0$1$B.tvp"});
        platform::WriteFileAtomic(SavesFolder() / "Am02-0$1$B.tvp", oldPack);
        tree.Write("UserProfiles/Tester/CampaignSaves/Am02-0$1$B.txt", "old plain");
    }
}

// A store file cut at every length and with bytes changed gives a load or a clear error, never a crash, and a
// count the rest of the file cannot hold is never allocated for.
TEST_F(CampaignStoreTest, DamagedFilesGiveALoadOrAnError) {
    ScopedVar v;
    zorl::set_var_real(v.v, 0.1);
    StoreVariable("r", v.v, 0);
    zorl::set_var_string(v.v, zorl::new_str_rec("two words"));
    StoreVariable("s", v.v, 0);
    ScopedVar list;
    list.v = Numbers({1, 2, 3});
    StoreVariable("l", list.v, 0);
    auto gallery = Entry(true, StoreFaceKind::Gallery, "G");
    auto portrait = Entry(true, StoreFaceKind::Portrait, "P");
    portrait->portrait = faces.CreatePortret(1);
    gallery->next = std::move(portrait);
    CampaignStore(0).characters.emplace("team", std::move(gallery));
    const std::string text = CampaignStoreText(0);

    // Reads into set 1, which leaves set 0 alone. Errors of the platform's own type are the
    // accepted outcome; an exception of another type, such as a failed allocation, gets out and
    // fails the test.
    const auto load = [](const std::string& bytes) {
        try {
            ReadCampaignStoreText("cut.txt", std::vector<uint8_t>(bytes.begin(), bytes.end()), 1);
        } catch (const platform::Error&) {
        }
    };
    for (size_t size = 0; size < text.size(); ++size) load(text.substr(0, size));
    for (size_t at = 0; at < text.size(); ++at) {
        // The bytes are chosen for what they do to the format: a zero byte, a digit that makes a
        // count larger, the letter of a list, a quote that opens or closes a string, and a sign.
        for (char c : {'\0', '9', 'L', '"', '-'}) {
            std::string changed = text;
            changed[at] = c;
            load(changed);
        }
    }

    struct Case {
        const char* text;
        const char* error;
    };
    // The huge counts are followed by one or two entries at most, and the expected error is the
    // end of the file, so a reader must not reserve room for a count before it has seen the
    // entries.
    const Case cases[] = {
        {"VARIABLES 2147483647 a I 1", "Campaign store cut.txt: END expected but end of file found"},
        {"VARIABLES 1 a L 2000000000 I 1", "Campaign store cut.txt: END expected but end of file found"},
        {"CHARACTERS 2000000000 x 1 DEAD", "Campaign store cut.txt: END expected but end of file found"},
        {"CHARACTERS 1 x 2147483647 DEAD DEAD", "Campaign store cut.txt: END expected but end of file found"},
        {"CHARACTERS 1 x 1 DEFINE NAME n", "Campaign store cut.txt: END_OF_DEFINE expected but end of file found"},
        {"VARIABLES 1 a I x END", "'x' is not a valid integer value"},
        {"VARIABLES 1 a Q 1 END", "Campaign store cut.txt: Q is no kind of value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadCampaignStoreText("cut.txt", fixtures::Bytes(c.text), 1);
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        // A refused text leaves the set empty, not filled with the part that was read before the
        // error.
        EXPECT_TRUE(CampaignStore(1).variables.empty());
        EXPECT_TRUE(CampaignStore(1).characters.empty());
    }

    // The file itself missing is the tokenizer's open error.
    try {
        LoadCampaignStore("Nowhere\\store.txt", 1);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "File not found: Nowhere\\store.txt");
    }
}

}  // namespace
}  // namespace flow
