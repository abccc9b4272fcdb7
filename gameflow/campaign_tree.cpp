/*
 * Reads a campaign's keyword text into LoadedCampaign and keeps the player's progress as a tree
 * rebuilt from save file names alone. Loading parses into a local record, swaps in the definition
 * and name, then rescans the profile's folder: names are decoded to marks and paths, sorted, and
 * linked below a fresh root. The definition has to come first, since node names and the missions
 * of added nodes are looked up in it. Later additions and removals edit the linked nodes and
 * finish with a new layout from the root. Nodes are owned from the root downwards, so raw pointers
 * die with a rescan or removal while CampaignNodeRef turns to none.
 */
#include "gameflow/campaign_tree.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/keyword_reader.h"
#include "core/log_channels.h"
#include "core/path_services.h"
#include "core/text_sources.h"
#include "core/wide_reader.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "world/game_state.h"

namespace flow {

// Changes together with LoadedCampaign: save names are built and decoded with this prefix, and
// their map part comes from the definition.
std::string CampaignName = "Am";
tcampaign LoadedCampaign;
CampaignNodeRef CurrentCampaignNode;

namespace {

// Sole owner of the whole tree; replacing it frees every node at once.
std::unique_ptr<tcampsave> campaignRoot;

// The position of the first `upperNeedle` in the text, letter case aside.
size_t FindFolded(std::string_view text, std::string_view upperNeedle) {
    // Callers apply the position to the unfolded text, so this relies on folding that keeps the
    // length. The needle must already be in upper case, because only the text is folded.
    return platform::FoldUpper(text).find(upperNeedle);
}

// A name that can stand as one component of a file name of data: a campaign or a map folder.
bool IsPlainDataName(std::string_view name) {
    // The separator test comes on top of the general name check because the name is joined into a
    // path or a save name, where it must not add a folder level.
    return core::IsSafeDataName(name) && name.find_first_of("\\/") == std::string_view::npos;
}

// Reads one definition file word by word.
class DefinitionReader {
public:
    explicit DefinitionReader(std::string path) : path_(std::move(path)) { core::OpenWideTextFile(file_, path_); }

    std::u16string Word() { return core::ReadWideToken(file_); }
    // The next word as the value of a keyword: the end of the file there is the end before END_OF_CAMPAIGN.
    std::u16string Value() {
        std::u16string word = Word();
        if (core::IsEndMark(word)) EndOfFile("END_OF_CAMPAIGN");
        return word;
    }
    // Goes through Value, so a file that ends where a number is due reports END_OF_CAMPAIGN
    // instead of a failed conversion.
    int32_t Number() { return core::IntFromText(platform::Utf16ToUtf8(Value())); }
    // The range check here is what lets the other code use a mission number from the file as an
    // index into `missions` without testing it again.
    int32_t MissionNumber() {
        const int32_t n = Number();
        if (n < 0 || n > MaxCampaignMission) {
            Fail("mission number " + std::to_string(n) + " out of range 0.." + std::to_string(MaxCampaignMission));
        }
        return n;
    }

    [[noreturn]] void EndOfFile(std::string_view expected) const {
        throw CampaignError(path_ + ": " + std::string(expected) + " expected but end of file found");
    }
    // An error at the line of the word just read.
    [[noreturn]] void Fail(const std::string& what) const {
        throw CampaignError(path_ + ": " + what + " at line " + std::to_string(Line()));
    }

private:
    // The reader stands after the word and the one character that ended it.
    int32_t Line() const {
        const auto end = file_.text.begin() + static_cast<std::ptrdiff_t>(file_.position);
        int32_t line = 1 + static_cast<int32_t>(std::count(file_.text.begin(), end, u'\n'));
        if (file_.position > 0 && file_.text[file_.position - 1] == u'\n') --line;
        return line;
    }

    std::string path_;
    core::TUniSoubor file_;
};

// Fills a local campaign and returns it only after END_OF_CAMPAIGN, so an exception on the way
// leaves LoadedCampaign as it was.
tcampaign ReadDefinition(const std::string& path) {
    DefinitionReader reader(path);
    tcampaign campaign;
    for (;;) {
        const std::u16string word = reader.Word();
        if (core::IsEndMark(word)) reader.EndOfFile("CAMPAIGN");
        if (word == u"CAMPAIGN") break;
    }
    campaign.title = reader.Value();
    // Keywords ahead of the first MISSION apply to mission 1. The pointer is into the local array,
    // whose size is fixed, so it stays valid while the loop moves it.
    CampaignMission* mission = &campaign.missions[1];
    for (;;) {
        const std::u16string word = reader.Word();
        if (core::IsEndMark(word)) reader.EndOfFile("END_OF_CAMPAIGN");
        if (word == u"END_OF_CAMPAIGN") break;
        if (word == u"MISSION") {
            const int32_t n = reader.MissionNumber();
            mission = &campaign.missions[static_cast<size_t>(n)];
            mission->video = false;
            mission->hasQuestion = false;
            mission->name = u"Mission " + platform::Utf8ToUtf16(std::to_string(n));
        } else if (word == u"NAME") {
            mission->name = reader.Value();
        } else if (word == u"MAP") {
            const std::string map = platform::Utf16ToUtf8(reader.Value());
            if (!IsPlainDataName(map)) reader.Fail("bad map name '" + map + "'");
            mission->map = map;
        } else if (word == u"PREV") {
            mission->previous = reader.Number();
        } else if (word == u"SUBCAMP") {
            mission->subcampaign = reader.Number();
        } else if (word == u"NEXT") {
            mission->successorCount = 1;
            mission->successors[0] = reader.MissionNumber();
        } else if (word == u"FINISH") {
            mission->successorCount = 0;
        } else if (word == u"NEXTQ") {
            mission->hasQuestion = true;
            mission->question = reader.Value();
            const int32_t count = reader.Number();
            // Checked before the loop below, which writes one entry of two fixed arrays per
            // answer. A count of 0 passes and reads no answers.
            if (count < 0 || count > MaxCampaignAnswers) {
                reader.Fail("question with " + std::to_string(count) + " answers, " +
                            std::to_string(MaxCampaignAnswers) + " answers at most");
            }
            mission->successorCount = count;
            for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
                mission->answers[i] = reader.Value();
                mission->successors[i] = reader.MissionNumber();
            }
        } else if (word == u"VIDEO") {
            mission->video = reader.Number() == 1;
        }
    }
    return campaign;
}

// Pre-order from the node: the node, its children's subtrees, then (when `siblings`) its later siblings' subtrees.
template <class Test>
tcampsave* FindInOrder(tcampsave* node, const Test& test, bool siblings) {
    if (node == nullptr) return nullptr;
    if (test(*node)) return node;
    for (const std::unique_ptr<tcampsave>& child : node->children) {
        // Children are searched without their siblings because this loop already visits them in
        // turn; passing true would search later subtrees repeatedly.
        if (tcampsave* found = FindInOrder(child.get(), test, false)) return found;
    }
    if (!siblings || node->parent == nullptr) return nullptr;
    std::vector<std::unique_ptr<tcampsave>>& list = node->parent->children;
    auto at = std::find_if(list.begin(), list.end(), [node](const auto& item) { return item.get() == node; });
    for (auto it = at == list.end() ? at : std::next(at); it != list.end(); ++it) {
        if (tcampsave* found = FindInOrder(it->get(), test, false)) return found;
    }
    return nullptr;
}

// The entry of the node in its parent's children.
std::vector<std::unique_ptr<tcampsave>>::iterator PlaceOf(tcampsave& node) {
    // Needs a node with a parent, so callers deal with the root first. The match is by address,
    // not by name or path.
    std::vector<std::unique_ptr<tcampsave>>& list = node.parent->children;
    return std::find_if(list.begin(), list.end(), [&node](const auto& item) { return item.get() == &node; });
}

// Touches only files and leaves the nodes linked. The root is passed over because its name is the
// bare campaign name, not that of a save.
void DeleteSubtreeFiles(const tcampsave& node) {
    for (const std::unique_ptr<tcampsave>& child : node.children) DeleteSubtreeFiles(*child);
    if (node.parent != nullptr) DeleteCampaignSaveFiles(node.name);
}

void LayOutFromRoot() {
    if (campaignRoot) LayoutCampaignTree(campaignRoot.get(), 0);
}

// Links a node of a save file into the tree by its path. From the root's first child: a node whose path is greater
// at the first difference is passed (siblings run with falling numbers), a smaller one ends the search, one that
// agrees over the shorter path is descended into. The node goes after the last sibling passed, else first below the
// node last descended into.
void InsertByPath(std::unique_ptr<tcampsave> node) {
    tcampsave* parent = campaignRoot.get();
    size_t at = 0;  // the place in parent's children
    while (at < parent->children.size()) {
        const std::vector<int32_t>& other = parent->children[at]->path;
        const size_t shorter = std::min(node->path.size(), other.size());
        // Bounded by the shorter path because this form of mismatch does not check the end of the
        // second range. With siblings 3 and 1 in place, a node 2 passes 3, stops at 1 and lands
        // between them; a node 2,0 would descend into a sibling 2.
        const auto difference = std::mismatch(node->path.begin(), node->path.begin() + shorter, other.begin());
        if (difference.first == node->path.begin() + static_cast<std::ptrdiff_t>(shorter)) {
            parent = parent->children[at].get();
            at = 0;
        } else if (*difference.first < *difference.second) {
            ++at;
        } else {
            break;
        }
    }
    node->parent = parent;
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
}

std::unique_ptr<tcampsave> NewRoot() {
    auto root = std::make_unique<tcampsave>();
    root->name = CampaignName;
    return root;
}

}  // namespace

tcampaign::tcampaign() {
    for (size_t i = 0; i < missions.size(); ++i) {
        missions[i].name = u"Mission " + platform::Utf8ToUtf16(std::to_string(i));
    }
}

// Only the node holds this pointer, and handles keep weak ones, so they expire when the node is
// destroyed. A new node at the same address has its own life and does not revive old handles.
tcampsave::tcampsave() : life(std::make_shared<const bool>(true)) {}

tcampsave* CampaignRoot() {
    return campaignRoot.get();
}

void ResetCampaigns() {
    CurrentCampaignNode = nullptr;
    campaignRoot.reset();
    LoadedCampaign = tcampaign();
    CampaignName = "Am";
}

void LoadCampaignDefinition(std::string_view campaignName) {
    if (!IsPlainDataName(campaignName)) {
        throw CampaignError("Bad campaign name '" + std::string(campaignName) + "'");
    }
    const std::string path = core::LocalizeGamePakName("Campaigns\\" + std::string(campaignName) + "\\missions.dat");
    // A failed read throws here, before the name or the tree is touched. Both assignments precede
    // the scan, which uses the name to find and decode files and the definition to name nodes.
    LoadedCampaign = ReadDefinition(path);
    CampaignName = std::string(campaignName);
    if (!world::GetProfileName().empty()) ScanCampaignSaves();
}

std::string CampaignSavesFolder() {
    return core::UserProfileFolder() + world::GetProfileName() + "\\CampaignSaves\\";
}

std::optional<CampaignSaveMarks> DecodeCampaignSaveName(std::string_view fileName) {
    // The extension and "DEMO" are cut out first, so that the marks letter ends up as the last
    // character. For "Am05-0$2$Q.tvp" with campaign "Am", "05-0$2$Q" remains.
    if (fileName.size() < CampaignName.size() || !core::StartsWithText(CampaignName, fileName)) return std::nullopt;
    std::string rest(fileName.substr(CampaignName.size()));
    size_t found = FindFolded(rest, ".TVP");
    if (found == std::string::npos) found = FindFolded(rest, ".TXT");
    if (found != std::string::npos) rest.erase(found, 4);
    found = FindFolded(rest, "DEMO");
    if (found != std::string::npos) rest.erase(found, 4);

    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (rest.size() < 3 || !isDigit(rest[0]) || !isDigit(rest[1])) return std::nullopt;
    CampaignSaveMarks marks;
    marks.mission = (rest[0] - '0') * 10 + (rest[1] - '0');
    if (rest[2] == 'a' || rest[2] == 'b') {
        marks.mission += rest[2] == 'a' ? 4 : 8;
        // Drops the first digit so that the common cut of three characters below still ends just
        // before the path: "12a-0$A" gives mission 16, becomes "2a-0$A" and then "0$A".
        rest.erase(0, 1);
    }
    if (rest.size() < 3 || marks.mission > MaxCampaignMission) return std::nullopt;
    rest.erase(0, 3);

    if (rest.empty() || rest.back() < 'A' || rest.back() > 'X') return std::nullopt;
    // The 24 letters hold 2 x 4 x 3 combinations. "Q" is 16: 16 / 12 = 1 means played through, the
    // remainder 4 gives difficulty 4 % 3 + 1 = 2 and medals 4 / 3 = 1.
    const int32_t code = rest.back() - 'A';
    rest.pop_back();
    marks.playedThrough = code / 12 == 1;
    marks.difficulty = static_cast<uint8_t>(code % 12 % 3 + 1);
    marks.medals = static_cast<uint8_t>(code % 12 / 3);

    // The path: one or more numbers, each followed by "$".
    if (rest.empty() || rest.back() != '$') return std::nullopt;
    // The text is known to end in "$", so each search finds one and `end` is a real position. The
    // level limit is tested before each number is added, so a 31st rejects the name.
    for (size_t start = 0; start < rest.size();) {
        const size_t end = rest.find('$', start);
        if (marks.path.size() == static_cast<size_t>(MaxCampaignLevels)) return std::nullopt;
        try {
            marks.path.push_back(core::IntFromText(std::string_view(rest).substr(start, end - start)));
        } catch (const core::ConversionError&) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return marks;
}

tcampsave* ScanCampaignSaves() {
    // Frees the previous tree, so CurrentCampaignNode reads as none if it pointed into it, and
    // node pointers kept from before must not be used.
    campaignRoot = NewRoot();

    // The packed saves are listed before the text ones: among equal times the first found is the newest.
    const std::string folder = CampaignSavesFolder();
    std::vector<core::TFileInfo> files;
    for (const char* extension : {"*.tvp", "*.txt"}) {
        const core::TFileList list = core::ListFolderFiles(folder, CampaignName + extension, "");
        for (size_t i = 0; i < list.Count(); ++i) files.push_back(list.Get(i));
    }
    std::string newestName;
    uint32_t newestTime = 0;
    bool anyDecoded = false;
    std::vector<std::pair<std::string, CampaignSaveMarks>> decoded;
    for (const core::TFileInfo& file : files) {
        std::optional<CampaignSaveMarks> marks = DecodeCampaignSaveName(file.name);
        if (!marks) {
            core::WriteLog(core::LogMulti2, "Campaign save skipped: " + file.name);
            continue;
        }
        // The strict comparison lets the first of equal times win, and the flag lets a file with
        // time 0 count. This is settled before sorting, which would lose the listing order.
        if (!anyDecoded || file.dosTime > newestTime) {
            newestName = file.name;
            newestTime = file.dosTime;
            anyDecoded = true;
        }
        decoded.emplace_back(file.name, std::move(*marks));
    }
    // In the order of the names, letter case aside.
    std::stable_sort(decoded.begin(), decoded.end(), [](const auto& a, const auto& b) {
        const int folded = platform::CompareFolded(a.first, b.first);
        return folded != 0 ? folded < 0 : a.first < b.first;
    });

    tcampsave* newest = nullptr;
    for (auto& [fileName, marks] : decoded) {
        auto node = std::make_unique<tcampsave>();
        node->mission = marks.mission;
        node->row = marks.mission;
        node->path = std::move(marks.path);
        node->medals = marks.medals;
        node->playedThrough = marks.playedThrough;
        node->difficulty = marks.difficulty;
        // Built anew from the marks and the loaded map name, so it can differ from the file's own
        // name, for example where "DEMO" was dropped.
        node->name = CampaignSaveName(*node);
        // Compared with the extension included, which tells a packed save from a text one of the
        // same name. The pointer stays good after the move, since only ownership passes on.
        if (fileName == newestName) newest = node.get();
        InsertByPath(std::move(node));
    }
    LayOutFromRoot();
    return newest;
}

tcampsave* AddCampaignChild(tcampsave* parent, int32_t answer, uint8_t difficulty, uint8_t medals, bool playedThrough) {
    if (parent == nullptr) throw CampaignError("A campaign node needs a parent");
    if (answer < 1 || answer > MaxCampaignAnswers) {
        throw CampaignError("Answer " + std::to_string(answer) + " out of range 1.." +
                            std::to_string(MaxCampaignAnswers));
    }
    if (parent->path.size() >= static_cast<size_t>(MaxCampaignLevels)) {
        throw CampaignError("The campaign branch of " + parent->name + " has " + std::to_string(MaxCampaignLevels) +
                            " levels, the most it can have");
    }
    auto node = std::make_unique<tcampsave>();
    node->mission =
        parent->parent == nullptr
            ? 1
            : LoadedCampaign.missions[static_cast<size_t>(parent->mission)].successors[static_cast<size_t>(answer - 1)];
    node->row = node->mission;
    node->path = parent->path;
    uint32_t number = 0;
    if (!parent->children.empty()) {
        const std::vector<int32_t>& newest = parent->children.front()->path;
        // Sibling numbers wrap in 32 bits rather than overflow.
        if (newest.size() > parent->path.size()) number = static_cast<uint32_t>(newest[parent->path.size()]) + 1u;
    }
    node->path.push_back(static_cast<int32_t>(number));
    node->difficulty = difficulty;
    node->medals = medals;
    node->playedThrough = playedThrough;
    // Comes after mission, path and marks are set, as the name is made from all of them. No file
    // is written here.
    node->name = CampaignSaveName(*node);
    node->parent = parent;
    tcampsave* added = node.get();
    // Inserting at the front keeps the newest child first, which the numbering above and the
    // falling order in InsertByPath rely on.
    parent->children.insert(parent->children.begin(), std::move(node));
    LayOutFromRoot();
    return added;
}

tcampsave* AddCampaignNextNode(tcampsave* parent) {
    return AddCampaignChild(parent, 1, PlaceholderDifficulty, 0, false);
}

void RemoveCampaignSave(CampaignNodeRef& ref) {
    tcampsave* node = ref.get();
    if (node == nullptr || node->parent == nullptr) return;
    DeleteCampaignSaveFiles(node->name);
    tcampsave* parent = node->parent;
    // The children are taken out and given their new parent before the erase, which would
    // otherwise free them with the node. Their paths and names stay, so they still match their
    // files. Removing B with children x, y from A, B, C leaves A, x, y, C.
    std::vector<std::unique_ptr<tcampsave>> children = std::move(node->children);
    for (const std::unique_ptr<tcampsave>& child : children) child->parent = parent;
    auto at = PlaceOf(*node);
    at = parent->children.erase(at);  // frees the node
    parent->children.insert(at, std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
    ref = nullptr;
    LayOutFromRoot();
}

void DeleteCampaignSubtree(tcampsave* node) {
    if (node == nullptr) return;
    // Files go first, because their names are read from the nodes freed below.
    DeleteSubtreeFiles(*node);
    if (node->parent == nullptr) {
        node->children.clear();
    } else {
        node->parent->children.erase(PlaceOf(*node));
    }
    LayOutFromRoot();
}

void DeleteCampaignSaveFiles(std::string_view name) {
    // With an empty profile name the folder built below would not belong to a profile, so nothing
    // may be deleted.
    if (world::GetProfileName().empty()) return;
    for (const char* extension : {".txt", ".tvp"}) {
        std::optional<std::filesystem::path> file =
            platform::ResolveExisting(CampaignSavesFolder() + std::string(name) + extension);
        std::error_code ec;
        // The error code forms keep a failed check or removal from throwing, and the test for a
        // regular file spares a folder of that name.
        if (file && std::filesystem::is_regular_file(*file, ec)) std::filesystem::remove(*file, ec);
    }
}

tcampsave* FindCampaignSave(std::string_view fileName) {
    std::string_view name = fileName;
    const size_t dot = name.find_last_of(".\\/");
    // A dot counts as the start of an extension only when no separator follows it, so a dot in a
    // folder name cuts nothing off.
    if (dot != std::string_view::npos && name[dot] == '.') name = name.substr(0, dot);
    return SearchCampaignNode(name, campaignRoot.get());
}

tcampsave* SearchCampaignNode(std::string_view name, tcampsave* node) {
    return FindInOrder(
        node, [name](const tcampsave& n) { return platform::EqualsFolded(n.name, name); }, true);
}

tcampsave* FindCampaignNodeAt(int32_t row, double x) {
    // The half-open range gives a point on the border of two adjacent nodes to the right one
    // alone.
    return FindInOrder(
        campaignRoot.get(), [row, x](const tcampsave& n) { return n.row == row && x >= n.x && x < n.x + 1; }, true);
}

int32_t LayoutCampaignTree(tcampsave* node, int32_t left) {
    if (node == nullptr) return 0;
    node->row = node->mission;
    if (node->children.empty()) {
        node->x = left;
        return 1;
    }
    int32_t width = 0;
    for (const std::unique_ptr<tcampsave>& child : node->children)
        width += LayoutCampaignTree(child.get(), left + width);
    // Needs the children laid out first. Three leaves from 0 stand at 0, 1, 2 and put the parent
    // at 1 with width 3; two put it at 0.5, which is why x is a double.
    node->x = (node->children.front()->x + node->children.back()->x) / 2;
    return width;
}

std::string CampaignSaveName(const tcampsave& node) {
    if (node.path.empty()) return CampaignName;
    std::string name = CampaignName + LoadedCampaign.missions[static_cast<size_t>(node.mission)].map + "-";
    for (int32_t number : node.path) name += std::to_string(number) + "$";
    const uint8_t letter =
        static_cast<uint8_t>('A' + 3 * node.medals + (node.difficulty - 1) + (node.playedThrough ? 12 : 0));
    name += static_cast<char>(letter);
    return name;
}

}  // namespace flow
