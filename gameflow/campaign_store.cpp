/*
 * Keeps two sets of script values and human characters in memory and carries them to and from a
 * keyword text, which lies on disk either plain or inside a pack. The functions that store, fetch,
 * count and delete reach their data through Sets, which checks the set number; values and
 * portraits are copied on the way in and out. Saving completes the whole text before it touches a
 * file. Loading fetches the whole text first, then clears the set and parses it with StoreReader.
 * WriteStore and StoreReader must agree on the keywords and on the order of the operands behind
 * them.
 */
#include "gameflow/campaign_store.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/data_setup.h"
#include "core/keyword_reader.h"
#include "core/keyword_writer.h"
#include "core/pak.h"
#include "core/pak_build.h"
#include "core/pak_link.h"
#include "core/path_services.h"
#include "core/random_streams.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "script/saved_script_state.h"
#include "world/object_table.h"
#include "world/portraits.h"

namespace fs = std::filesystem;

namespace flow {

namespace {

using zorl::ListNode;
using zorl::tvar;
using zorl::VarKind;

// Each nesting level of the file goes two blanks further in. A list deeper than this many levels keeps the
// indentation of the last of them: the reader needs only the blanks between tokens, and the text of a list a
// script nested a million deep would otherwise grow with the square of its depth.
constexpr int32_t StoreIndent = 2;
constexpr size_t IndentedListLevels = 32;

// The sets are built on the first call and live until the program ends, so a reference handed out
// stays valid, though what it holds may be cleared. The check comes before the indexing: -1 or 2
// throws instead of reaching outside the array.
CampaignStoreSet& Sets(int32_t set) {
    static CampaignStoreSet sets[CampaignStoreSets];
    if (set < 0 || set >= CampaignStoreSets) {
        throw CampaignStoreError("Campaign store: no set " + std::to_string(set));
    }
    return sets[set];
}

// ---- writing

// A value the tokenizer could not give back: the text would end at a zero byte, and a real that is no finite
// number has no text the reader takes.
void CheckWritable(const tvar& v, std::string_view name) {
    // Only the value itself is looked at here. The elements of a list are checked one by one as
    // WriteValue comes to them, under the name of the variable that holds the list.
    if (v.kind == VarKind::Real && !std::isfinite(v.real)) {
        throw CampaignStoreError("Campaign store: the real value of " + std::string(name) + " cannot be written");
    }
    if (v.kind == VarKind::String && v.str != nullptr) {
        for (int32_t k = 0; k < v.str->length; ++k) {
            if (v.str->bytes[k] == '\0') {
                throw CampaignStoreError("Campaign store: the text of " + std::string(name) +
                                         " holds a zero byte and cannot be written");
            }
        }
    }
}

// Writes the kind letter and its operands on one line, in the order ReadValue takes them back.
// Lists are handled by WriteValue and do not come here. A kind without a case of its own is
// written as "-" and so reads back as an empty value.
void WriteScalar(core::tsoubor& f, const tvar& v) {
    switch (v.kind) {
        case VarKind::Integer:
            core::WriteToken(f, "I");
            core::WriteIntToken(f, v.word);
            break;
        case VarKind::Real:
            core::WriteToken(f, "R");
            core::WriteToken(f, core::RealText(v.real));
            break;
        // The scope goes before the index. The reference's frame is not written; ReadValue sets it
        // to 0, 0.
        case VarKind::Reference:
            core::WriteToken(f, "A");
            core::WriteIntToken(f, v.scope);
            core::WriteIntToken(f, v.word);
            break;
        case VarKind::String:
            core::WriteToken(f, "S");
            core::WriteToken(f, zorl::str_rec_to_string(v.str));
            break;
        default: core::WriteToken(f, "-"); break;
    }
    core::WriteNewLine(f);
}

// A value from where the line stands; a list's elements follow on lines of their own, each level indented further.
// Walked with a stack of its own, so any depth a script builds is written.
void WriteValue(core::tsoubor& f, const tvar& v, std::string_view name) {
    // One entry per list still being written, holding the next node to write, or null when that
    // list is used up. A list of 5 and an empty list gives the lines "L 2", "I 5" and "L 0".
    std::vector<const ListNode*> open;
    const tvar* current = &v;
    while (true) {
        CheckWritable(*current, name);
        if (current->kind == VarKind::List) {
            int32_t count = 0;
            // The count stands before the elements in the text, so the list is walked once just to
            // count it. The reader relies on it to know where the list ends, as there is no
            // closing mark.
            for (const ListNode* node = current->first; node != nullptr; node = node->next) ++count;
            core::WriteToken(f, "L");
            core::WriteIntToken(f, count);
            core::WriteNewLine(f);
            // Tested before the push, and after the pop below, so both see the same depth and
            // every IndentMore gets its IndentLess. The 33rd nested list finds 32 open, adds no
            // blanks, and on closing finds 32 again and takes none away.
            if (open.size() < IndentedListLevels) core::IndentMore(f, StoreIndent);
            open.push_back(current->first);
        } else {
            WriteScalar(f, *current);
        }
        current = nullptr;
        // Finds the next value: finished lists are closed until one still has a node. One element
        // can close several levels at once, and an empty list is closed right after its "L 0"
        // line.
        while (!open.empty() && current == nullptr) {
            const ListNode*& next = open.back();
            if (next == nullptr) {
                open.pop_back();
                if (open.size() < IndentedListLevels) core::IndentLess(f, StoreIndent);
            } else {
                current = &next->value;
                // The entry is moved on before its element is written, so that on returning to
                // this level after a nested list the walk continues behind that list.
                next = next->next;
            }
        }
        if (current == nullptr) return;
    }
}

// The keyword lines of one entry, which ReadCharacter takes back by keyword. The field
// experienceGiven is not written: the reader sets it to true for each defined entry.
void WriteCharacter(core::tsoubor& f, const tcharacterlist& c) {
    if (!c.alive) {
        // A dead entry still takes its place in the list, so the entries after it keep their
        // numbers for FetchStoredCharacter. None of its fields are written.
        core::WriteTokenLine(f, "DEAD");
        return;
    }
    core::WriteTokenLine(f, "DEFINE");
    core::IndentMore(f, StoreIndent);
    core::WriteToken(f, "NAME");
    core::WriteTokenLine(f, c.name);
    core::WriteToken(f, "HUMAN");
    core::WriteIntToken(f, c.sex);
    core::WriteIntToken(f, c.humanClass);
    core::WriteIntToken(f, c.nation);
    core::WriteNewLine(f);
    core::WriteToken(f, "ATTR");
    core::WriteIntToken(f, c.attributes[0]);
    core::WriteIntToken(f, c.attributes[1]);
    core::WriteNewLine(f);
    core::WriteToken(f, "SKILLS");
    for (int k = 0; k < 4; ++k) {
        core::WriteIntToken(f, c.skillLevels[k]);
        core::WriteIntToken(f, c.skillExperience[k]);
    }
    core::WriteNewLine(f);
    core::WriteToken(f, "LAST_MISSION");
    core::WriteIntToken(f, c.lastMission);
    core::WriteNewLine(f);
    // No letter is the empty token: a zero byte would end the text.
    core::WriteToken(f, "CHAR");
    core::WriteToken(f, c.letter == 0 ? std::string() : std::string(1, c.letter));
    core::WriteIntToken(f, c.importance);
    core::WriteIntToken(f, c.character);
    core::WriteNewLine(f);
    core::WriteToken(f, "RANDSEED");
    core::WriteIntToken(f, c.randomSeed);
    core::WriteNewLine(f);
    core::WriteToken(f, "VOICE");
    core::WriteIntToken(f, c.voice);
    // The face continues the VOICE line, but the reader treats its word as a keyword of its own.
    // For a portrait the whole block comes from SavePortraitBlock, and its first word has to be
    // the PORTRET that ReadCharacter looks for.
    switch (c.faceKind) {
        case StoreFaceKind::Gallery:
            core::WriteToken(f, "GALLERY");
            core::WriteToken(f, c.gallery);
            core::WriteIntToken(f, c.faceNumber);
            core::WriteNewLine(f);
            break;
        case StoreFaceKind::Portrait: world::CurrentPortraits().SavePortraitBlock(c.portrait, f); break;
        default: core::WriteTokenLine(f, "RANDFACE"); break;
    }
    core::IndentLess(f, StoreIndent);
    core::WriteTokenLine(f, "END_OF_DEFINE");
}

void WriteStore(core::tsoubor& f, const CampaignStoreSet& s) {
    core::WriteToken(f, "VARIABLES");
    core::WriteIntToken(f, static_cast<int32_t>(s.variables.size()));
    core::WriteNewLine(f);
    core::IndentMore(f, StoreIndent);
    // The map's order, by name without regard to case, decides the order in the file, so the same
    // contents give the same text whatever order they were stored in.
    for (const auto& [name, stored] : s.variables) {
        core::WriteToken(f, name);
        WriteValue(f, stored.value, name);
    }
    core::IndentLess(f, StoreIndent);
    core::WriteToken(f, "CHARACTERS");
    core::WriteIntToken(f, static_cast<int32_t>(s.characters.size()));
    core::WriteNewLine(f);
    core::IndentMore(f, StoreIndent);
    for (const auto& [identifier, first] : s.characters) {
        // Dead entries are counted too, since each writes a line the reader must take. An
        // identifier with an empty list is written with 0 and exists again after reading.
        int32_t count = 0;
        for (const tcharacterlist* c = first.get(); c != nullptr; c = c->next.get()) ++count;
        core::WriteToken(f, identifier);
        core::WriteIntToken(f, count);
        core::WriteNewLine(f);
        core::IndentMore(f, StoreIndent);
        for (const tcharacterlist* c = first.get(); c != nullptr; c = c->next.get()) WriteCharacter(f, *c);
        core::IndentLess(f, StoreIndent);
    }
    core::IndentLess(f, StoreIndent);
    core::WriteTokenLine(f, "END");
}

// ---- reading

class StoreReader {
public:
    StoreReader(core::tsoubor& file, std::string_view path) : f_(file), path_(path) {}

    // The next token; the end of the text is the error of the word the reader was heading for.
    std::string Token(std::string_view expected) {
        // An empty token is a valid value, such as an empty text or no letter after CHAR, so the
        // end of the file is told by its mark and not by emptiness.
        std::string token = core::ReadToken(f_);
        if (core::IsEndMark(token)) {
            throw CampaignStoreError("Campaign store " + path_ + ": " + std::string(expected) +
                                     " expected but end of file found");
        }
        return token;
    }
    int32_t Int(std::string_view expected) { return core::IntFromText(Token(expected)); }
    double Real(std::string_view expected) {
        std::string token = Token(expected);
        // A decimal comma is taken as a point: "1,5" reads as 1.5.
        for (char& c : token) {
            if (c == ',') c = '.';
        }
        return core::RealFromText(token);
    }

    // Reads sections until END; what follows END is not looked at. Sections may come in any order
    // or more than once, and a word that is no section keyword is passed over as a single token.
    void Read(CampaignStoreSet& s) {
        while (true) {
            const std::string word = Token("END");
            if (word == "END") return;
            if (word == "VARIABLES") {
                const int32_t count = Int("END");
                for (int32_t n = 0; n < count; ++n) {
                    const std::string name = Token("END");
                    // A name that comes twice, even in another letter case, finds the entry
                    // already there: the later value replaces the earlier one and the first
                    // spelling stays.
                    StoredValue& stored = s.variables[name];
                    ReadValue(stored.value);
                }
            } else if (word == "CHARACTERS") {
                const int32_t count = Int("END");
                for (int32_t n = 0; n < count; ++n) ReadCharacters(s);
            }
        }
    }

private:
    // A value and, for a list, its elements: a stack of the open lists, which grows only with what the file holds
    // (a count is never allocated for; the elements come one by one until the text ends).
    void ReadValue(tvar& out) {
        // The target may hold a value from an earlier entry of the same name, so it is released
        // first.
        zorl::finalize_var(out);
        struct OpenList {
            tvar* list;
            ListNode* cursor;
            int32_t remaining;
        };
        std::vector<OpenList> open;
        tvar* target = &out;
        while (true) {
            // No target means the last value is complete and the next one belongs to the innermost
            // open list. For "L 2", "I 5", "L 0" the outer list goes from 2 remaining to 1 to 0,
            // the inner one is closed at once, then the outer one, and the function returns.
            if (target == nullptr) {
                OpenList& level = open.back();
                // A count of zero or less makes an empty list and takes no further tokens.
                if (level.remaining <= 0) {
                    open.pop_back();
                    if (open.empty()) return;
                    continue;
                }
                --level.remaining;
                const tvar emptyValue{};
                // The element is appended empty and then filled where it stands, so a nested list
                // grows inside its parent. The cursor starts as null and must stand on the new
                // node afterwards, as the next line uses it.
                zorl::list_append_var(*level.list, level.cursor, emptyValue);
                target = &level.cursor->value;
            }
            const std::string kind = Token("END");
            if (kind == "-") {
                zorl::finalize_var(*target);
            } else if (kind == "I") {
                zorl::set_var_int(*target, Int("END"));
            } else if (kind == "R") {
                zorl::set_var_real(*target, Real("END"));
            } else if (kind == "A") {
                const int32_t scope = Int("END");
                const int32_t index = Int("END");
                // The scope is kept in eight signed bits. Without this check a scope of 300 would
                // be cut to 44 and the reference would point elsewhere without any error.
                if (scope < -128 || scope > 127) {
                    throw CampaignStoreError("Campaign store " + path_ + ": " + std::to_string(scope) +
                                             " is no scope of a reference");
                }
                zorl::set_var_ref(*target, static_cast<int8_t>(scope), index);
                target->frame = zorl::RefFrame{0, 0};
            } else if (kind == "S") {
                zorl::set_var_string(*target, zorl::new_str_rec(Token("END")));
            } else if (kind == "L") {
                const int32_t count = Int("END");
                zorl::set_var_empty_list(*target);
                // The list's elements are read by the following rounds. The value's address is
                // kept in the stack entry, so a value must not move in memory while its list is
                // open.
                open.push_back({target, nullptr, count});
            } else {
                throw CampaignStoreError("Campaign store " + path_ + ": " + kind + " is no kind of value");
            }
            target = nullptr;
            // A value outside any list ends the read here; one inside a list goes round again for
            // the next element.
            if (open.empty()) return;
        }
    }

    void ReadCharacters(CampaignStoreSet& s) {
        std::string identifier = Token("END");
        // This one identifier, in any letter case, is stored under the other name, so after a load
        // the list is found only under the latter.
        if (platform::EqualsFolded(identifier, "Lenna")) identifier = "Brackwell";
        const int32_t count = Int("END");
        std::unique_ptr<tcharacterlist> first;
        tcharacterlist* last = nullptr;
        for (int32_t n = 0; n < count; ++n) {
            std::unique_ptr<tcharacterlist> entry = ReadCharacter();
            // The plain pointer is taken before the entry is moved into the chain, because the
            // entry is null after the move. It lets the next entry be hung on without walking the
            // list again.
            tcharacterlist* added = entry.get();
            (last == nullptr ? first : last->next) = std::move(entry);
            last = added;
        }
        // Emplacing alone would leave a list already stored under this identifier as it is.
        // Erasing first lets the later one win, spelling included.
        s.characters.erase(identifier);
        s.characters.emplace(std::move(identifier), std::move(first));
    }

    std::unique_ptr<tcharacterlist> ReadCharacter() {
        auto c = std::make_unique<tcharacterlist>();
        const std::string word = Token("END");
        // The entry is returned with its defaults, alive being false.
        if (word == "DEAD") return c;
        if (word != "DEFINE") {
            throw CampaignStoreError("Campaign store " + path_ + ": DEFINE expected instead of " + word);
        }
        c->alive = true;
        // Values for an entry that names no face. Any other keyword that is missing leaves its
        // field at the default of the structure.
        c->faceKind = StoreFaceKind::Random;
        c->experienceGiven = true;
        constexpr std::string_view End = "END_OF_DEFINE";
        // Keywords may come in any order, and a repeated one overwrites. An unknown word is
        // skipped alone: its operands are then read as keywords themselves, which does no harm
        // unless one of them equals a known keyword.
        while (true) {
            const std::string key = Token(End);
            if (key == End) return c;
            if (key == "NAME") {
                c->name = Token(End);
            } else if (key == "HUMAN") {
                // These fields are one byte wide, so a larger number in the file is cut to its low
                // eight bits: 257 becomes 1.
                c->sex = static_cast<uint8_t>(Int(End));
                c->humanClass = static_cast<uint8_t>(Int(End));
                c->nation = static_cast<uint8_t>(Int(End));
            } else if (key == "ATTR") {
                c->attributes[0] = Int(End);
                c->attributes[1] = Int(End);
            } else if (key == "SKILLS") {
                for (int k = 0; k < 4; ++k) {
                    c->skillLevels[k] = Int(End);
                    c->skillExperience[k] = Int(End);
                }
            } else if (key == "LAST_MISSION") {
                c->lastMission = Int(End);
            } else if (key == "CHAR") {
                const std::string letter = Token(End);
                c->letter = letter.empty() ? '\0' : letter[0];
                c->importance = static_cast<uint8_t>(Int(End));
                c->character = Int(End);
            } else if (key == "RANDSEED") {
                c->randomSeed = Int(End);
            } else if (key == "VOICE") {
                c->voice = static_cast<uint8_t>(Int(End));
            } else if (key == "PORTRET") {
                c->faceKind = StoreFaceKind::Portrait;
                // The keyword itself is already consumed here; LoadPortraitBlock goes on reading
                // from the same text and must leave it at the next keyword.
                c->portrait = world::CurrentPortraits().LoadPortraitBlock(f_);
            } else if (key == "GALLERY") {
                c->faceKind = StoreFaceKind::Gallery;
                c->gallery = Token(End);
                c->faceNumber = Int(End);
            } else if (key == "RANDFACE") {
                c->faceKind = StoreFaceKind::Random;
            }
        }
    }

    core::tsoubor& f_;
    std::string path_;
};

// ---- names of the files

std::string WithBackslashes(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return out;
}

struct StorePath {
    std::string folder;    // with its trailing separator; "" for none
    std::string fileName;  // the name alone
    std::string baseName;  // without its extension
};

// Splits at the end of the folder and at the last dot of the name: "UserProfiles\p1\camp.v2.txt"
// gives the folder "UserProfiles\p1\", the name "camp.v2.txt" and the base name "camp.v2". A dot
// in a folder's name has no effect.
StorePath SplitStorePath(std::string_view path) {
    StorePath p;
    p.folder = core::ExtractFilePath(path);
    p.fileName = std::string(path.substr(p.folder.size()));
    const size_t dot = p.fileName.find_last_of('.');
    p.baseName = dot == std::string::npos ? p.fileName : p.fileName.substr(0, dot);
    return p;
}

bool InsideUserProfiles(std::string_view path) {
    // A relative path is taken as lying under the game folder. Both sides are then brought to
    // backslashes, so that a path written with slashes compares equal.
    std::string full = core::IsAbsolutePath(path) ? std::string(path) : core::GameFolder() + std::string(path);
    return core::StartsWithText(WithBackslashes(core::GameFolder() + "UserProfiles\\"), WithBackslashes(full));
}

// The folder's part from "USERPROFILES\" on, which the game folder's search finds the pack by; the whole folder
// when it holds no such part.
std::string LinkFolder(const std::string& folder) {
    const std::string normal = WithBackslashes(folder);
    // The position is found in the folded copy but used in the unfolded text, so folding must not
    // change the length. "C:\Game\UserProfiles\p1\" gives "UserProfiles\p1\".
    const size_t at = platform::FoldUpper(normal).find("USERPROFILES\\");
    return at == std::string::npos ? normal : normal.substr(at);
}

bool IsRegularFile(std::string_view name) {
    std::optional<fs::path> disk = platform::ResolveExisting(name);
    std::error_code ec;
    // With an error code passed, a failing disk query counts as no file instead of throwing. A
    // folder of that name is no regular file either.
    return disk && fs::is_regular_file(*disk, ec);
}

// Does nothing when the name does not exist, and errors are dropped: it also runs inside the
// handlers of SavePacked, where a second exception would hide the first.
void RemoveTree(std::string_view name) {
    std::optional<fs::path> disk = platform::ResolveExisting(name);
    std::error_code ec;
    if (disk) fs::remove_all(*disk, ec);
}

void SavePacked(const StorePath& p, const std::string& text) {
    const std::string temp = p.folder + "temp\\";
    // What an earlier save left there would go into the pack too.
    RemoveTree(temp);
    try {
        const fs::path folder = platform::CreateFolders(temp);
        platform::OutputFile out = platform::OutputFile::Open(folder / p.fileName);
        out.Write(text);
        // The file is closed before the pack is built, so that the builder finds the complete text
        // in the folder.
        out.Close();
        core::BuildPakFile(CampaignSavePakName, temp, p.folder + p.baseName + ".tvp");
    } catch (const core::PakError&) {
        RemoveTree(temp);
        throw;
    } catch (const platform::Error& e) {
        RemoveTree(temp);
        throw core::PakError(e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        RemoveTree(temp);
        throw core::PakError(e.what());
    }
    // The new pack is in place: the plain file of the same name and the scratch folder go.
    if (std::optional<fs::path> plain = platform::ResolveExisting(p.folder + p.baseName + ".txt")) {
        std::error_code ec;
        fs::remove(*plain, ec);
    }
    RemoveTree(temp);
}

void SavePlain(std::string_view path, const std::string& text) {
    const StorePath p = SplitStorePath(path);
    // A bare file name has no folder to make. The folders come before ResolveForCreate, which is
    // given a path whose folder then exists.
    if (!p.folder.empty()) platform::CreateFolders(p.folder);
    platform::WriteFileAtomic(platform::ResolveForCreate(path),
                              std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The pack linked while a store is read from it. Unlink reports what goes wrong; a read that fails unlinks it on
// the way out, where the read's own error is the one that counts.
class LinkedStorePack {
public:
    // If linking throws, the object was never completed and its destructor does not run, so
    // nothing is unlinked that was not linked.
    explicit LinkedStorePack(std::string name) : name_(std::move(name)) { core::AddPakFile(core::GamePak(), name_); }
    ~LinkedStorePack() {
        if (!linked_) return;
        try {
            // Runs only when Unlink was not called. An exception leaving a destructor would end
            // the program, so it is swallowed here.
            core::RemovePakFile(core::GamePak(), name_);
        } catch (const std::exception&) {
        }
    }
    LinkedStorePack(const LinkedStorePack&) = delete;
    LinkedStorePack& operator=(const LinkedStorePack&) = delete;

    void Unlink() {
        // Cleared before the call: if the removal throws, the destructor must not try it a second
        // time.
        linked_ = false;
        core::RemovePakFile(core::GamePak(), name_);
    }

private:
    std::string name_;
    bool linked_ = true;
};

void ClearSet(CampaignStoreSet& s) {
    s.variables.clear();
    s.characters.clear();
}

}  // namespace

CampaignStoreSet& CampaignStore(int32_t set) {
    return Sets(set);
}

// Returns whether the name was stored before, not whether the call succeeded.
bool StoreVariable(std::string_view name, const zorl::tvar& value, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    auto found = s.variables.find(name);
    const bool existed = found != s.variables.end();
    if (existed) {
        // The name keeps the spelling it was stored under first, as a replaced entry of the table does.
        zorl::copy_var(found->second.value, value);
    } else {
        zorl::copy_var(s.variables[std::string(name)].value, value);
    }
    return existed;
}

bool FetchStoredVariable(std::string_view name, zorl::tvar& target, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    auto found = s.variables.find(name);
    if (found == s.variables.end()) return false;
    zorl::copy_var(target, found->second.value);
    return true;
}

bool HasStoredVariable(std::string_view name, int32_t set) {
    return Sets(set).variables.contains(name);
}

bool DeleteStoredVariable(std::string_view name, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    auto found = s.variables.find(name);
    if (found == s.variables.end()) return false;
    s.variables.erase(found);
    return true;
}

bool StoreCharacters(std::string_view identifier, const zorl::tvar& list, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    std::unique_ptr<tcharacterlist> first;
    tcharacterlist* last = nullptr;
    // A value that is not a list counts as an empty one. The identifier is then still stored, so
    // HasStoredCharacters gives true while CountStoredCharacters gives 0.
    const ListNode* node = list.kind == VarKind::List ? list.first : nullptr;
    for (; node != nullptr; node = node->next) {
        const world::tclovek* h = world::As<world::tclovek>(world::ObjectAt(zorl::var_to_int(node->value)));
        if (h == nullptr || h->lives == 0) continue;
        auto c = std::make_unique<tcharacterlist>();
        c->alive = true;
        c->nation = h->nation;
        c->name = h->name.str();
        c->sex = h->gender;
        c->humanClass = h->humanClass;
        c->importance = static_cast<uint8_t>(h->importance);
        c->randomSeed = h->faceSeed;
        // The human's arrays are used from index 1, the stored ones from 0; FetchStoredCharacter
        // shifts them back.
        for (int k = 0; k < 2; ++k) c->attributes[k] = h->attributes[k + 1];
        for (int k = 0; k < 4; ++k) {
            // The base levels: what the creation adds the experience to.
            c->skillLevels[k] = h->baseSkill[k + 1];
            c->skillExperience[k] = h->experience[k + 1];
        }
        c->lastMission = h->lastMission;
        c->character = h->aggressivity;
        c->letter = h->speaker;
        c->voice = h->voice;
        if (h->faceSource == world::FaceSource::Generated || h->faceSource == world::FaceSource::GivenPortrait) {
            c->faceKind = StoreFaceKind::Portrait;
            // The store gets a portrait of its own, so it does not depend on what later happens to
            // the human's.
            c->portrait = world::CurrentPortraits().ClonePortret(h->portrait);
        } else {
            c->faceKind = StoreFaceKind::Gallery;
            c->gallery = h->galleryName;
            c->faceNumber = h->faceIndex;
        }
        c->experienceGiven = true;
        tcharacterlist* added = c.get();
        (last == nullptr ? first : last->next) = std::move(c);
        last = added;
    }
    auto found = s.characters.find(identifier);
    const bool existed = found != s.characters.end();
    if (existed) {
        // The new list is complete before the old one is released, so an exception while it is
        // being built leaves the stored list as it was.
        found->second = std::move(first);
    } else {
        s.characters.emplace(std::string(identifier), std::move(first));
    }
    return existed;
}

int32_t CountStoredCharacters(std::string_view identifier, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    auto found = s.characters.find(identifier);
    if (found == s.characters.end()) return 0;
    int32_t count = 0;
    // Only living entries count, whereas FetchStoredCharacter numbers the dead ones too: for
    // living, dead, living this gives 2, but the second living one is number 3.
    for (const tcharacterlist* c = found->second.get(); c != nullptr; c = c->next.get()) count += c->alive ? 1 : 0;
    return count;
}

bool FetchStoredCharacter(std::string_view identifier, world::thumancreate& target, int32_t k, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    auto found = s.characters.find(identifier);
    if (found == s.characters.end()) return false;
    const tcharacterlist* c = found->second.get();
    // The walk starts on the first entry, so k = 3 takes two steps. Running off the end gives null
    // and false, with the target untouched.
    for (int32_t n = 2; n <= k && c != nullptr; ++n) c = c->next.get();
    if (c == nullptr) return false;

    target.id = 0;
    target.ident = "";
    // The draw moves the random stream on, so it must stay behind the checks above: a failed fetch
    // would otherwise change the numbers drawn later.
    target.dir = static_cast<uint8_t>(core::DrawRandomStream(core::RandomStreamOf::CampaignStore, 6));
    target.nation = c->nation;
    target.lives = 1000;
    target.name = c->name;
    target.gender = c->sex;
    target.humanClass = c->humanClass;
    target.importance = c->importance;
    target.faceSeed = c->randomSeed;
    // The face kind goes over as a plain number, so the values of StoreFaceKind must match those
    // the creation expects. The fields of the other kinds are emptied, as the target may have been
    // filled before.
    target.faceSource = c->faceKind;
    target.givenPortrait = c->faceKind == StoreFaceKind::Portrait ? world::CurrentPortraits().ClonePortret(c->portrait)
                                                                  : world::PortraitHandle();
    target.galleryName = c->faceKind == StoreFaceKind::Gallery ? c->gallery : std::string();
    target.faceIndex = c->faceKind == StoreFaceKind::Gallery ? c->faceNumber : 0;
    target.skillsAreExperience = c->experienceGiven;
    target.lastMission = c->lastMission;
    for (int32_t i = 1; i <= 2; ++i) target.attributes[i] = c->attributes[i - 1];
    for (int32_t i = 1; i <= 4; ++i) {
        target.baseSkills[i] = c->skillLevels[i - 1];
        target.skills[i] = c->skillExperience[i - 1];
    }
    target.aggressivity = c->character;
    target.container = nullptr;
    target.crawl = false;
    target.speaker = c->letter;
    target.voice = c->voice;
    return true;
}

bool HasStoredCharacters(std::string_view identifier, int32_t set) {
    return Sets(set).characters.contains(identifier);
}

bool DeleteStoredCharacters(std::string_view identifier, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    auto found = s.characters.find(identifier);
    if (found == s.characters.end()) return false;
    s.characters.erase(found);
    return true;
}

void ClearCampaignStore(int32_t set) {
    ClearSet(Sets(set));
}

std::string CampaignStoreText(int32_t set) {
    core::tsoubor f;
    core::CreateTextBuffer(f);
    WriteStore(f, Sets(set));
    return core::TakeWrittenText(f);
}

void SaveCampaignStore(std::string_view path, int32_t set, bool packed) {
    // The text is finished before either way of saving begins, so a value that cannot be written
    // throws while the old files are still untouched.
    const std::string text = CampaignStoreText(set);
    if (packed && InsideUserProfiles(path)) {
        SavePacked(SplitStorePath(path), text);
    } else {
        SavePlain(path, text);
    }
}

void ReadCampaignStoreText(std::string_view path, std::vector<uint8_t> text, int32_t set) {
    CampaignStoreSet& s = Sets(set);
    // Clearing comes only once the text is in hand. When LoadCampaignStore cannot open its file,
    // this point is not reached and the set keeps its contents.
    ClearSet(s);
    core::tsoubor f;
    core::OpenTextData(f, std::move(text));
    try {
        StoreReader(f, path).Read(s);
    } catch (...) {
        // A store read in part would carry some characters and lose the rest: the set stays empty.
        ClearSet(s);
        throw;
    }
}

void LoadCampaignStore(std::string_view path, int32_t set) {
    // Called only for its range check, so that a wrong set number throws before any file is opened
    // or pack linked.
    Sets(set);
    const StorePath p = SplitStorePath(path);
    core::tsoubor f;
    if (IsRegularFile(p.folder + p.baseName + ".tvp")) {
        LinkedStorePack link(LinkFolder(p.folder) + p.baseName);
        // The name alone is enough, because SavePacked puts the text into the pack under exactly
        // that name.
        core::OpenTextFile(f, p.fileName);
        // The text is already in memory, so the pack is released before parsing. Called openly and
        // not left to the destructor, so that a failure to unlink is reported.
        link.Unlink();
    } else {
        core::OpenTextFile(f, path);
    }
    ReadCampaignStoreText(path, std::move(f.text), set);
}

void ClearCampaignStores() {
    for (int32_t set = 0; set < CampaignStoreSets; ++set) ClearSet(Sets(set));
}

void HashCampaignStores(core::StateHasher& h) {
    for (int32_t set = 0; set < CampaignStoreSets; ++set) {
        const CampaignStoreSet& s = Sets(set);
        // The sizes go in first, to keep the variables apart from the characters that follow. The
        // maps are sorted, so the order of storing does not affect the hash.
        h.Add(static_cast<uint32_t>(s.variables.size()));
        for (const auto& [name, stored] : s.variables) {
            std::string lines;
            zorl::AppendValueLines(lines, stored.value);
            h.Add(name, lines);
        }
        h.Add(static_cast<uint32_t>(s.characters.size()));
        for (const auto& [identifier, first] : s.characters) {
            h.Add(identifier);
            for (const tcharacterlist* c = first.get(); c != nullptr; c = c->next.get()) {
                h.Add(c->alive, c->nation, c->name, c->sex, c->humanClass, c->importance, c->faceKind, c->gallery,
                      c->faceNumber, static_cast<bool>(c->portrait), c->randomSeed, c->attributes[0], c->attributes[1],
                      c->experienceGiven, c->lastMission, c->character, c->letter, c->voice);
                for (int k = 0; k < 4; ++k) h.Add(c->skillLevels[k], c->skillExperience[k]);
            }
            // Marks the end of one identifier's list. Each entry begins with alive, which is 0 or
            // 1, so the mark keeps a list's end distinct from another entry.
            h.Add(uint8_t{0xFF});
        }
    }
}

}  // namespace flow
