// The campaign store: script values and human characters carried from one mission of a campaign to the next.
//
// Two independent sets: 0 is the store proper (read at mission start from the store input file, written at the end
// of a won mission, copied into saved games), 1 holds the campaign's start file. Each set keeps two tables sorted by
// name and searched without regard to letter case: variables (name -> a value the store owns, a deep copy) and
// characters (identifier -> a list of stored characters, possibly empty).
//
// The file is a keyword text, each nesting level indented by two further blanks:
//   VARIABLES n                 then per variable its name and its value
//   CHARACTERS n                then per identifier the identifier and its entry count, then the entries
//   END
// A value is one line with its kind letter first: "-" empty, "I" n, "R" x, "A" scope index, "S" text, or "L" n with
// its n elements on the lines after it, indented further. An entry is "DEAD", or "DEFINE", the keyword lines NAME,
// HUMAN, ATTR, SKILLS, LAST_MISSION, CHAR, RANDSEED and VOICE (with the face: RANDFACE, GALLERY name number, or a
// portrait block), and "END_OF_DEFINE". Lists of any depth are written and read without recursion. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/state_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "script/values.h"
#include "world/object_records.h"

namespace flow {

// A store file that cannot be read as its format says (ended early, a bad count).
class CampaignStoreError : public platform::Error {
public:
    using Error::Error;
};

inline constexpr int32_t CampaignStoreSets = 2;
// The debug name of the packs the store builds.
inline constexpr std::string_view CampaignSavePakName = "campaignsavepak";

struct StoreFaceKind {
    enum : uint8_t { Random = 0, Gallery = 1, Portrait = 2 };
};

// One stored character.
struct tcharacterlist {
    bool alive = false;  // false: a dead entry, of which only the place in the list counts
    uint8_t nation = 0;
    std::string name;
    uint8_t sex = 0;
    uint8_t humanClass = 0;
    uint8_t importance = 0;
    uint8_t faceKind = StoreFaceKind::Random;
    std::string gallery;             // face kind 1
    int32_t faceNumber = 0;          // face kind 1
    world::PortraitHandle portrait;  // face kind 2, owned
    int32_t randomSeed = 0;
    int32_t attributes[2] = {};
    int32_t skillLevels[4] = {};
    int32_t skillExperience[4] = {};
    bool experienceGiven = true;
    int32_t lastMission = 0;
    int32_t character = 0;
    char letter = 0;
    uint8_t voice = 0;
    std::unique_ptr<tcharacterlist> next;
};

// Names compared as the platform compares them without regard to case.
struct FoldedLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return platform::CompareFolded(a, b) < 0; }
};

// A value the store owns; released with the entry.
struct StoredValue {
    StoredValue() : value{} {}
    ~StoredValue() { zorl::finalize_var(value); }
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;
    zorl::tvar value;
};

struct CampaignStoreSet {
    std::map<std::string, StoredValue, FoldedLess> variables;
    // Each identifier's first character; none for an empty list.
    std::map<std::string, std::unique_ptr<tcharacterlist>, FoldedLess> characters;
};

// The set (0 or 1); another number raises CampaignStoreError.
CampaignStoreSet& CampaignStore(int32_t set);

bool StoreVariable(std::string_view name, const zorl::tvar& value, int32_t set);
bool FetchStoredVariable(std::string_view name, zorl::tvar& target, int32_t set);
bool HasStoredVariable(std::string_view name, int32_t set);
bool DeleteStoredVariable(std::string_view name, int32_t set);

// Replaces the identifier's list by the humans whose object numbers the script list holds (numbers that are no
// object, objects that are no human and humans without lives are passed over).
bool StoreCharacters(std::string_view identifier, const zorl::tvar& list, int32_t set);
// The alive entries of the identifier's list; 0 when it is not stored.
int32_t CountStoredCharacters(std::string_view identifier, int32_t set);
// Fills the template from the k-th entry, dead ones counted, from 1 (k of 1 or less gives the first); the direction
// is one draw 0..5 from the campaign store's random stream, made only when the entry exists.
bool FetchStoredCharacter(std::string_view identifier, world::thumancreate& target, int32_t k, int32_t set);
bool HasStoredCharacters(std::string_view identifier, int32_t set);
bool DeleteStoredCharacters(std::string_view identifier, int32_t set);

void ClearCampaignStore(int32_t set);

// The set's text, as a store file holds it.
std::string CampaignStoreText(int32_t set);

// Writes the set. Packed, when asked for a path inside the program's "UserProfiles\" folder: the text goes into the
// folder's "temp\", a pack folder + base name + ".tvp" is built from it and renamed over the old one, and only then
// are the ".txt" of that base name and "temp\" deleted; any failure leaves the old files as they were and raises
// core::PakError. Otherwise the plain file is written atomically (its folder made when missing). A value the text
// form cannot carry (a string holding a zero byte, a real that is not a finite number) raises CampaignStoreError
// before anything is written.
void SaveCampaignStore(std::string_view path, int32_t set, bool packed);
// Clears the set and reads it from the file: from the packed store beside the path (folder + base name + ".tvp",
// linked into the game pack while it is read) when there is one, otherwise the path through the game pack. A file
// that cannot be opened raises "File not found: " + name, a bad number the conversion error, a file that ends early
// "Campaign store <path>: END expected but end of file found" (or END_OF_DEFINE).
void LoadCampaignStore(std::string_view path, int32_t set);

// Reads a store from a text into the set (cleared first); `path` names it in the errors.
void ReadCampaignStoreText(std::string_view path, std::vector<uint8_t> text, int32_t set);

// The game-flow table's cell: both sets cleared, and both hashed (a portrait goes in as its presence).
void ClearCampaignStores();
void HashCampaignStores(core::StateHasher& hasher);

}  // namespace flow
