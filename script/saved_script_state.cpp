/*
 * Writes the state of the script system as text lines and reads it back: variables, creation
 * parameters, trigger flags and marks, running threads and tags. Values of any nesting go through
 * one line format, produced by `AppendValueLines` and parsed by `ReadValueFromLines`, and the
 * sections use that pair for their values. `ReadScriptState` dispatches on keyword lines, so a
 * section that does not parse leaves its remaining lines to be passed over until the next known
 * keyword. Order matters in two places: the instruction sums must come before the threads, which
 * are accepted on a match alone, and the tags come last because their closing proves the file
 * whole. Loaded threads are checked against the code image and the variable arrays after the whole
 * thread section is read, and one unsound thread discards the set.
 */
#include "script/saved_script_state.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/data_setup.h"
#include "core/pak_text.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "script/code_file.h"
#include "script/game_var_table.h"
#include "script/game_variables.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_state.h"
#include "script/script_tags.h"
#include "script/threads.h"
#include "script/values.h"
#include "world/object_table.h"
#include "world/world_hooks.h"

namespace zorl {

namespace {

constexpr std::string_view SavedLineEnd = "\r\n";

void AddSavedLine(std::string& out, std::string_view text) {
    out += text;
    out += SavedLineEnd;
}

// --- reals ---

std::optional<double> ParseSavedReal(std::string_view text) {
    // The three words that `SavedRealText` writes for values without digits are matched whole,
    // before any digits are parsed.
    if (text == "NAN") return std::nan("");
    if (text == "INF") return HUGE_VAL;
    if (text == "-INF") return -HUGE_VAL;
    double x = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, x, std::chars_format::general);
    // The number must fill the whole text: "1.5x" stops before the end and gives nothing, as do a
    // leading blank, a leading "+" and a value outside the range of a double.
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return x;
}

// Gives a text that `ParseSavedReal` turns back into the same double. Precisions 15, 16 and 17 are
// tried in turn and the first that reads back equal is kept: 0.1 is settled at 15, while the sum
// 0.1 + 0.2 needs 17 digits to differ from 0.3.
std::string SavedRealText(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    // Zero is handled apart because -0.0 == 0.0: the comparison in the loop below could not tell a
    // lost sign.
    if (x == 0.0) return std::signbit(x) ? "-0" : "0";
    std::string text;
    for (int precision = 15; precision <= 17; ++precision) {
        text = RealToText(x, precision);
        const std::optional<double> back = ParseSavedReal(text);
        if (back && *back == x) break;
    }
    return text;
}

// --- numbers of a line ---

template <class T>
bool ParseWholeNumber(std::string_view text, T& value) {
    // The whole text must be one number that fits T: "", "+5", "12 " and an overflowing value all
    // fail. After a failure `value` may still have been written (12 for "12x"), so the result has
    // to be checked before it is used.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc{} && ptr == end;
}

// The numbers of a line separated by blanks (blanks at either end allowed).
bool ParseNumberLine(std::string_view line, std::vector<int32_t>& numbers) {
    // An empty or blank line succeeds with no numbers, so callers must check the size as well. The
    // line " 12 40" gives {12, 40}; after a failure `numbers` holds those read before the bad one.
    numbers.clear();
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        int32_t n = 0;
        if (!ParseWholeNumber(line.substr(at, end - at), n)) return false;
        numbers.push_back(n);
        at = end;
    }
    return true;
}

// No numbers give an empty line, which `ParseNumberLine` reads back as no numbers; the marks of an
// image without triggers rely on this.
std::string JoinNumbers(const std::vector<int32_t>& numbers) {
    std::string line;
    for (size_t k = 0; k < numbers.size(); ++k) {
        if (k > 0) line += ' ';
        line += std::to_string(numbers[k]);
    }
    return line;
}

// --- value lines ---

bool NeedsHexForm(const StrRec* s) {
    // A line break inside a string would split its value line in two, so a string with CR, LF or a
    // zero byte is written as hex digits instead. `s` must not be null.
    for (int32_t k = 0; k < s->length; ++k) {
        const char c = s->bytes[k];
        if (c == '\r' || c == '\n' || c == '\0') return true;
    }
    return false;
}

// Writes one value that is no list as a kind character followed by its content: the integer 42
// becomes "i42", an empty value "-". Lists are taken apart by `AppendValueLines` before they get
// here; one passed in directly would fall to the default case and be written as empty.
void AppendScalarLine(std::string& out, const tvar& v) {
    switch (v.kind) {
        case VarKind::Integer: out += 'i' + std::to_string(v.word); break;
        case VarKind::Real: out += 'r' + SavedRealText(v.real); break;
        case VarKind::Reference:
            // A reference is its scope and index, with the frame base as a third number when it is
            // bound to a frame. `ParseValueLine` tells the two forms apart by the count of
            // numbers.
            out += 'a' + std::to_string(v.scope) + ' ' + std::to_string(v.word);
            if (v.scope >= 0 && v.frame.present != 0) out += ' ' + std::to_string(v.frame.base);
            break;
        case VarKind::String:
            if (NeedsHexForm(v.str)) {
                static constexpr char hexDigits[] = "0123456789ABCDEF";
                out += 'h';
                for (int32_t k = 0; k < v.str->length; ++k) {
                    // The cast to an unsigned byte keeps bytes from 128 up from becoming negative
                    // indices into the digit table. The high half goes first, so a CR is written
                    // as "0D".
                    const auto byte = static_cast<uint8_t>(v.str->bytes[k]);
                    out += hexDigits[byte >> 4];
                    out += hexDigits[byte & 15];
                }
            } else {
                // There is no closing quote: the end of the line ends the string, so quotes and
                // blanks inside it need no escaping.
                out += '"';
                if (v.str->length > 0) out.append(v.str->bytes, static_cast<size_t>(v.str->length));
            }
            break;
        default: out += '-'; break;
    }
    out += SavedLineEnd;
}

// Returns -1 for a character that is no hex digit. Small letters are accepted too, though
// `AppendScalarLine` writes capitals.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One value line into `out`, which is empty. A list head gives its element count in `listCount`.
bool ParseValueLine(std::string_view line, tvar& out, int32_t& listCount) {
    // The count stays -1 for everything but a list head, which is how `ReadValueFromLines` tells a
    // scalar from a list; "l0" gives 0 and still opens a list.
    listCount = -1;
    if (line.empty()) return false;
    const std::string_view rest = line.substr(1);
    switch (line[0]) {
        // Nothing is stored for an empty value, which is why `out` has to be empty on entry.
        case '-': return rest.empty();
        case 'i': {
            int32_t n = 0;
            if (!ParseWholeNumber(rest, n)) return false;
            set_var_int(out, n);
            return true;
        }
        case 'r': {
            const std::optional<double> x = ParseSavedReal(rest);
            if (!x) return false;
            set_var_real(out, *x);
            return true;
        }
        case 'a': {
            std::vector<int32_t> numbers;
            if (!ParseNumberLine(rest, numbers) || numbers.size() < 2 || numbers.size() > 3) return false;
            // Checked before the narrowing below, which would otherwise turn a scope of 300 into
            // 44.
            if (numbers[0] < -128 || numbers[0] > 127) return false;
            const auto scope = static_cast<int8_t>(numbers[0]);
            if (numbers.size() == 3) {
                // A frame base goes with scopes from 0 up, the same condition under which the
                // writer adds it.
                if (scope < 0) return false;
                set_var_local_ref(out, scope, numbers[1], numbers[2]);
            } else {
                set_var_ref(out, scope, numbers[1]);
                // With `present` at 0 the reference is not bound to a frame, so saving it again
                // gives the two-number form.
                out.frame = RefFrame{0, 0};
            }
            return true;
        }
        case '"': set_var_string(out, new_str_rec(rest)); return true;
        case 'h': {
            // Two digits make one byte, so an odd number of them cannot be a string; the check
            // also keeps `rest[k + 1]` inside the text.
            if (rest.size() % 2 != 0) return false;
            std::string bytes;
            bytes.reserve(rest.size() / 2);
            for (size_t k = 0; k < rest.size(); k += 2) {
                const int high = HexDigitValue(rest[k]);
                const int low = HexDigitValue(rest[k + 1]);
                if (high < 0 || low < 0) return false;
                // The reverse of the writer's split: "0D" gives 0 * 16 + 13 = 13, a CR.
                bytes += static_cast<char>(high * 16 + low);
            }
            set_var_string(out, new_str_rec(bytes));
            return true;
        }
        case 'l': {
            int32_t count = 0;
            // The count is just passed on; no storage is reserved for it, and the elements are
            // appended one at a time as their lines arrive.
            if (!ParseWholeNumber(rest, count) || count < 0) return false;
            set_var_empty_list(out);
            listCount = count;
            return true;
        }
        default: return false;
    }
}

// --- the reader's lines ---

// The lines of the open file, with one line that may be given back to be read again.
class SavedLines {
public:
    explicit SavedLines(core::PakTextFile& file) : file_(file) {}
    // A line given back still has to be read, so the end is not reached while one is pending, even
    // when the file itself has run out.
    bool AtEnd() const { return !pending_ && file_.Eof(); }
    // The next line; "" at the end.
    std::string Next() {
        if (pending_) {
            std::string line = std::move(*pending_);
            pending_.reset();
            return line;
        }
        return file_.Eof() ? std::string() : file_.ReadLine();
    }
    // There is room for one line: giving back a second before `Next` takes the first would replace
    // it.
    void GiveBack(std::string line) { pending_ = std::move(line); }
    // Reading through the file itself passes by a pending line, so this is for moments when
    // nothing has been given back.
    core::PakTextFile& File() { return file_; }

private:
    core::PakTextFile& file_;
    std::optional<std::string> pending_;
};

// Reads one value with all its nested elements, keeping the open lists on a stack of its own so
// that depth costs no recursion. A non-null `target` means a value line is due for it; null means
// the innermost open list decides what comes next. For "l2", "i1", "i2", "]" the head opens a
// level with 2 remaining, each scalar fills a new node, and the bracket closes the level and ends
// the value. On failure `out` is cleared and the lines read so far stay consumed.
bool ReadValueFromLines(SavedLines& lines, tvar& out) {
    finalize_var(out);
    // Each open list: its value, the last node appended and the elements still to read.
    struct OpenList {
        tvar* list;
        ListNode* cursor;
        int32_t remaining;
    };
    std::vector<OpenList> open;
    tvar* target = &out;
    while (true) {
        if (target == nullptr) {
            // Taken anew on each turn, because the `push_back` below can move the levels in
            // memory.
            OpenList& level = open.back();
            if (level.remaining == 0) {
                // A list that has its full count must be followed by its closing bracket; anything
                // else, the end of the file included, makes the whole value fail.
                if (lines.AtEnd() || lines.Next() != "]") break;
                open.pop_back();
                // Closing the outermost list completes the value; otherwise the list around it
                // goes on with its next element.
                if (open.empty()) return true;
                continue;
            }
            --level.remaining;
            // An empty element is appended first and then filled in place, so a nested list grows
            // directly inside its parent and is not built apart and copied in.
            const tvar emptyValue{};
            list_append_var(*level.list, level.cursor, emptyValue);
            target = &level.cursor->value;
        }
        if (lines.AtEnd()) break;
        int32_t count = -1;
        if (!ParseValueLine(lines.Next(), *target, count)) break;
        // A list head opens a level even with a count of 0, because its closing bracket still has
        // to be read. A scalar with no list open is the complete value.
        if (count >= 0) {
            open.push_back({target, nullptr, count});
        } else if (open.empty()) {
            return true;
        }
        target = nullptr;
    }
    // A value that broke off halfway is released, so the caller gets an empty variable and no
    // partial list.
    finalize_var(out);
    return false;
}

// --- variables by name ---

void AppendVariableSection(std::string& out, std::string_view keyword, const std::vector<tvar>& values,
                           const std::vector<std::string>& names) {
    // The section is the keyword, the number of variables, then a name line and the value lines
    // for each. A value past the end of `names` gets an empty name line, which keeps the lines in
    // step.
    AddSavedLine(out, keyword);
    AddSavedLine(out, std::to_string(values.size()));
    for (size_t k = 0; k < values.size(); ++k) {
        AddSavedLine(out, k < names.size() ? names[k] : std::string());
        AppendValueLines(out, values[k]);
    }
}

// Variables are matched by name and not by position, so values find their variables again after
// the declarations were reordered or extended. A variable the file does not name keeps the value
// it had.
void ReadVariableSection(SavedLines& lines, std::vector<tvar>& values, const std::vector<std::string>& names) {
    int32_t count = 0;
    // Without a count nothing is read here, and the caller passes over the lines that follow until
    // it meets a keyword it knows.
    if (!ParseWholeNumber(lines.Next(), count)) return;
    std::unordered_map<std::string, size_t> byName;
    // Names are folded on both sides, so case does not matter. Of two names that fold to the same
    // text the first is kept, and the bound by `values` keeps each stored index valid.
    for (size_t k = 0; k < names.size() && k < values.size(); ++k) byName.emplace(platform::FoldUpper(names[k]), k);
    for (int32_t n = 0; n < count && !lines.AtEnd(); ++n) {
        const auto found = byName.find(platform::FoldUpper(lines.Next()));
        if (found != byName.end()) {
            ReadValueFromLines(lines, values[found->second]);
        } else {
            // The value of a name that no longer exists must still be read, however many lines it
            // takes, or the next name would be looked for in the middle of it.
            ScopedVar dropped;
            ReadValueFromLines(lines, dropped.v);
        }
    }
}

// --- the creation parameters ---

// The game variables reach only part of the parameters of the next unit: the rest (the requested number and
// identifier, the lives, the face and the vehicle the last creation chose, the skills as experience, the speaker
// and voice of a stored character, the driver and the mason, the base) follows the game variables in a section of
// its own, so that a loaded game holds the records the running one held. The section's lines:
//   CREATION
//   id placed x y dir side nation lives         (the common head)
//   ident                                        (a value line)
//   gender class importance faceSource faceIndex faceSeed attributes(2) baseSkills(4) skills(4) skillsAreExperience
//   lastMission aggressivity container crawl speaker voice
//   name, galleryName                            (two value lines)
//   chassis engine control weapon energyStore driver
//   buildingType level baseNumber mason labPartA labPartB
// An object goes in as its number (0 for none) and comes back as the object of that kind with that number. A reader
// without the section keeps what the game variables gave; a section that is not of its form changes nothing.
constexpr std::string_view CreationKeyword = "CREATION";

template <class T>
int32_t ObjectNumber(const world::Ref<T>& ref) {
    return ref ? ref->id : 0;
}

// Going through a script value gives the text the same line form as a script string, so a name
// that holds a line break is written as hex and stays on one line.
void AppendStringLine(std::string& out, const std::string& text) {
    ScopedVar v;
    set_var_string(v.v, new_str_rec(text));
    AppendValueLines(out, v.v);
}

// The order and number of the fields are matched by position in `ReadCreationSection`. A field
// added here needs a range in the table there and shifts the indices after it, and since the count
// must agree exactly, a section with the former count is then refused.
void AppendCreationSection(std::string& out) {
    const ScriptGameStateRecord& s = ScriptGameState;
    const world::tcreatehead& uc = s.uc;
    const world::thumancreate& hc = s.hc;
    const world::tvehiclecreate& vc = s.vc;
    const world::tbuildingcreate& bc = s.bc;
    AddSavedLine(out, CreationKeyword);
    AddSavedLine(out, JoinNumbers({uc.id, uc.placed, uc.x, uc.y, uc.dir, uc.side, uc.nation, uc.lives}));
    AppendStringLine(out, uc.ident.str());
    // The 23 numbers of a person. The attribute and skill arrays are used from index 1, and the
    // speaker character goes out as an unsigned byte so that it falls in 0..255 whether or not
    // char is signed.
    AddSavedLine(out, JoinNumbers({hc.gender,
                                   hc.humanClass,
                                   hc.importance,
                                   hc.faceSource,
                                   hc.faceIndex,
                                   hc.faceSeed,
                                   hc.attributes[1],
                                   hc.attributes[2],
                                   hc.baseSkills[1],
                                   hc.baseSkills[2],
                                   hc.baseSkills[3],
                                   hc.baseSkills[4],
                                   hc.skills[1],
                                   hc.skills[2],
                                   hc.skills[3],
                                   hc.skills[4],
                                   hc.skillsAreExperience,
                                   hc.lastMission,
                                   hc.aggressivity,
                                   ObjectNumber(hc.container),
                                   hc.crawl,
                                   static_cast<uint8_t>(hc.speaker),
                                   hc.voice}));
    AppendStringLine(out, hc.name);
    AppendStringLine(out, hc.galleryName);
    AddSavedLine(out,
                 JoinNumbers({vc.chassis, vc.engine, vc.control, vc.weapon, vc.energyStore, ObjectNumber(vc.driver)}));
    AddSavedLine(
        out, JoinNumbers({bc.buildingType, bc.level, bc.baseNumber, ObjectNumber(bc.mason), bc.labPartA, bc.labPartB}));
}

// The numbers of the next line when it holds `count` of them, each within its range ({low, high} by position);
// otherwise the line is given back to be read as a keyword.
bool ReadCreationNumbers(SavedLines& lines, std::span<const std::pair<int32_t, int32_t>> ranges,
                         std::vector<int32_t>& numbers) {
    if (lines.AtEnd()) return false;
    std::string line = lines.Next();
    bool fits = ParseNumberLine(line, numbers) && numbers.size() == ranges.size();
    // The ranges are checked here because the caller narrows many of these numbers to 8 or 16
    // bits: a side of 256 would otherwise become 0.
    for (size_t k = 0; fits && k < numbers.size(); ++k) {
        fits = numbers[k] >= ranges[k].first && numbers[k] <= ranges[k].second;
    }
    if (!fits) lines.GiveBack(std::move(line));
    return fits;
}

// Takes a string in either form, quoted or hex. A value line of another kind, such as "i5", goes
// back to be read as a keyword, and `text` is then left as it was.
bool ReadCreationString(SavedLines& lines, std::string& text) {
    if (lines.AtEnd()) return false;
    std::string line = lines.Next();
    ScopedVar v;
    int32_t count = -1;
    if (!ParseValueLine(line, v.v, count) || v.v.kind != VarKind::String) {
        finalize_var(v.v);
        lines.GiveBack(std::move(line));
        return false;
    }
    text = var_to_string(v.v);
    return true;
}

// The object of kind T numbered `number`, none for 0 or a number that holds no such object.
template <class T>
T* CreationObject(int32_t number) {
    return world::As<T>(world::ObjectAt(number));
}

void ReadCreationSection(SavedLines& lines) {
    using Range = std::pair<int32_t, int32_t>;
    constexpr int32_t Any = std::numeric_limits<int32_t>::max();
    constexpr int32_t AnyLow = std::numeric_limits<int32_t>::min();
    // `Whole` lets any 32-bit number through; the other ranges are those of the narrower fields
    // the numbers are stored in.
    constexpr Range Whole{AnyLow, Any}, Byte{0, 255}, Flag{0, 1}, Short{-32768, 32767};
    constexpr Range Object = Short;  // an object off the table comes back as none
    // One range for each number of the line, in the order `AppendCreationSection` writes them:
    // here the second is the placed flag and the three bytes are direction, side and nation.
    static constexpr Range headRanges[] = {Whole, Flag, Whole, Whole, Byte, Byte, Byte, Whole};
    static constexpr Range humanRanges[] = {Byte,  Byte,  Byte,  Byte,   Whole, Whole, Whole, Whole,
                                            Whole, Whole, Whole, Whole,  Whole, Whole, Whole, Whole,
                                            Flag,  Whole, Whole, Object, Flag,  Byte,  Byte};
    static constexpr Range vehicleRanges[] = {Whole, Whole, Whole, Whole, Whole, Object};
    static constexpr Range buildingRanges[] = {Whole, Byte, Short, Object, Byte, Byte};

    // Read whole into copies first: a section cut or damaged on any line changes nothing.
    std::vector<int32_t> head, human, vehicle, building;
    std::string ident, name, gallery;
    // The calls stand in the order of the section's lines, and the chain stops at the first that
    // fails. That line has been given back, so the main loop can still recognise it as the keyword
    // of the next section.
    if (!ReadCreationNumbers(lines, headRanges, head) || !ReadCreationString(lines, ident) ||
        !ReadCreationNumbers(lines, humanRanges, human) || !ReadCreationString(lines, name) ||
        !ReadCreationString(lines, gallery) || !ReadCreationNumbers(lines, vehicleRanges, vehicle) ||
        !ReadCreationNumbers(lines, buildingRanges, building)) {
        return;
    }
    ScriptGameStateRecord& s = ScriptGameState;
    world::tcreatehead& uc = s.uc;
    uc.id = head[0];
    uc.placed = head[1] != 0;
    uc.x = head[2];
    uc.y = head[3];
    uc.dir = static_cast<uint8_t>(head[4]);
    uc.side = static_cast<uint8_t>(head[5]);
    uc.nation = static_cast<uint8_t>(head[6]);
    uc.lives = head[7];
    uc.ident = ident;

    world::thumancreate& hc = s.hc;
    hc.gender = static_cast<uint8_t>(human[0]);
    hc.humanClass = static_cast<uint8_t>(human[1]);
    hc.importance = static_cast<uint8_t>(human[2]);
    hc.faceSource = static_cast<uint8_t>(human[3]);
    hc.faceIndex = human[4];
    hc.faceSeed = human[5];
    // The arrays count from 1 and `human` from 0: the attributes come from positions 6 and 7, the
    // base skills from 8 to 11 and the skills from 12 to 15, which leaves 16 for the experience
    // flag.
    for (int32_t k = 1; k <= 2; ++k) hc.attributes[k] = human[static_cast<size_t>(5 + k)];
    for (int32_t k = 1; k <= 4; ++k) {
        hc.baseSkills[k] = human[static_cast<size_t>(7 + k)];
        hc.skills[k] = human[static_cast<size_t>(11 + k)];
    }
    hc.skillsAreExperience = human[16] != 0;
    hc.lastMission = human[17];
    hc.aggressivity = human[18];
    // The object is looked up at this moment, so the world's objects must already be in the table
    // when the state is read; the driver and the mason below depend on the same order.
    hc.container = CreationObject<world::tvehicle>(human[19]);
    hc.crawl = human[20] != 0;
    // Goes back through the unsigned byte, so a character from 128 up regains the value it was
    // saved from.
    hc.speaker = static_cast<char>(static_cast<uint8_t>(human[21]));
    hc.voice = static_cast<uint8_t>(human[22]);
    hc.name = name;
    hc.galleryName = gallery;

    world::tvehiclecreate& vc = s.vc;
    vc.chassis = vehicle[0];
    vc.engine = vehicle[1];
    vc.control = vehicle[2];
    vc.weapon = vehicle[3];
    vc.energyStore = vehicle[4];
    vc.driver = CreationObject<world::tclovek>(vehicle[5]);

    world::tbuildingcreate& bc = s.bc;
    bc.buildingType = building[0];
    bc.level = static_cast<uint8_t>(building[1]);
    bc.baseNumber = static_cast<int16_t>(building[2]);
    bc.mason = CreationObject<world::tclovek>(building[3]);
    bc.labPartA = static_cast<uint8_t>(building[4]);
    bc.labPartB = static_cast<uint8_t>(building[5]);
}

// --- threads ---

std::string SumsLine(const CodeSums& sums) {
    // The order count, sum, weighted is the one in which `ReadScriptState` compares the three
    // numbers of the "INST" line.
    return std::to_string(sums.count) + ' ' + std::to_string(sums.sum) + ' ' + std::to_string(sums.weighted);
}

// The number of the thread's owner in the file: -2 the final block, -1 the starting block, k the k-th trigger, 0
// anything else; a handler's event in `event`.
int32_t OwnerNumber(const CodeImage& image, const ScriptBlock* owner, int32_t& event) {
    event = 0;
    if (owner == nullptr) return 0;
    if (owner == image.finalBlock.get()) return -2;
    if (owner == image.startingBlock.get()) return -1;
    for (size_t k = 0; k < image.triggers.size(); ++k) {
        // Triggers are numbered from 1 because 0 stands for no numbered owner: the trigger at
        // index 0 is written as 1.
        if (image.triggers[k].get() == owner) return static_cast<int32_t>(k) + 1;
    }
    // A handler has no number of its own: the result stays 0 and `event` carries it. If one block
    // serves several events, the highest of them is kept.
    for (int32_t e = 1; e <= EventCount; ++e) {
        if (image.Handler(e) == owner) event = e;
    }
    return 0;
}

// Writes one thread as keyword lines, in an order the reader needs in two places. The depths after
// "REG" must precede the stacks, since they tell how many values follow, and "HANDLER" must follow
// "TRIGGER", whose 0 clears the owner.
void AppendThread(std::string& out, const tscriptthread& t) {
    const CodeImage& image = ScriptImage();
    AddSavedLine(out, "THREAD");
    // These two marks tie the thread to the global pointers, which the reader sets again from
    // them.
    if (&t == InterruptedThread) AddSavedLine(out, "BREAKED");
    if (&t == ExclusiveThread) AddSavedLine(out, "EXCLUSIVE");
    AddSavedLine(out, "REG");
    AppendValueLines(out, t.R);
    AddSavedLine(out, JoinNumbers({t.ip, t.paramDepth, t.evalDepth, t.callDepth}));
    AddSavedLine(out, "PSTACK");
    // Just the slots below the depth are in use and written; nothing is saved of those above it.
    for (int32_t k = 0; k < t.paramDepth; ++k) AppendValueLines(out, t.P[static_cast<size_t>(k)]);
    AddSavedLine(out, "ESTACK");
    for (int32_t k = 0; k < t.evalDepth; ++k) AppendValueLines(out, t.E[static_cast<size_t>(k)]);
    AddSavedLine(out, "CSTACK");
    // An empty call stack has no line at all, and the reader skips its line under the same
    // condition. The blank before the first number is harmless, as `ParseNumberLine` ignores
    // blanks at either end.
    if (t.callDepth > 0) {
        std::string line;
        for (int32_t k = 0; k < t.callDepth; ++k) line += ' ' + std::to_string(t.C[static_cast<size_t>(k)]);
        AddSavedLine(out, line);
    }
    AddSavedLine(out, t.sync ? "SYNC" : "ASYNC");
    int32_t event = 0;
    AddSavedLine(out, "TRIGGER");
    AddSavedLine(out, std::to_string(OwnerNumber(image, t.owner, event)));
    if (event != 0) {
        AddSavedLine(out, "HANDLER");
        AddSavedLine(out, std::to_string(event));
    }
    AddSavedLine(out, "WAITING");
    AddSavedLine(out, std::to_string(static_cast<int32_t>(t.waitKind)));
    // The extra line depends on what the thread waits for: a tick count, a handle, or both on one
    // line. The other kinds add none, so the cases here and in `ReadThreadLines` must change
    // together.
    switch (t.waitKind) {
        case WaitKind::Ticks:
        case WaitKind::Speech: AddSavedLine(out, std::to_string(t.waitTicks)); break;
        case WaitKind::Sound:
        case WaitKind::GroupTask: AddSavedLine(out, std::to_string(t.waitHandle)); break;
        case WaitKind::SpeechThenSound:
            AddSavedLine(out, std::to_string(t.waitTicks) + ' ' + std::to_string(t.waitHandle));
            break;
        default: break;
    }
}

// Sets the depths of a loaded thread, its stack values released first; false when one is outside 0..StackSlots
// (the depths are then 0).
bool SetLoadedDepths(tscriptthread& t, int32_t p, int32_t e, int32_t c) {
    // The old depths say which slots hold values, so the release has to happen before the depths
    // are replaced.
    for (int32_t k = 0; k < t.paramDepth; ++k) finalize_var(t.P[static_cast<size_t>(k)]);
    for (int32_t k = 0; k < t.evalDepth; ++k) finalize_var(t.E[static_cast<size_t>(k)]);
    // Zeroed before the check, so a refused depth leaves the thread with empty stacks. A depth
    // equal to `StackSlots` is a full stack and is accepted.
    t.paramDepth = t.evalDepth = t.callDepth = 0;
    for (int32_t depth : {p, e, c}) {
        if (depth < 0 || depth > StackSlots) return false;
    }
    t.paramDepth = p;
    t.evalDepth = e;
    t.callDepth = c;
    return true;
}

// A number line that may follow a keyword; a line that is no number is given back to be read as a keyword.
bool ReadOptionalNumber(SavedLines& lines, int32_t& value) {
    if (lines.AtEnd()) return false;
    std::string line = lines.Next();
    if (ParseWholeNumber(std::string_view(line), value)) return true;
    lines.GiveBack(std::move(line));
    return false;
}

// A thread being read, with a note of whether any of its lines failed. Reading goes on after a
// failure so that the rest of the section is still consumed; `LoadedThreadSound` acts on the mark
// later.
struct LoadedThread {
    tscriptthread* thread;
    bool damaged;
};

// Reads one thread's keyword lines up to the next "THREAD" or "END_OF_THREADS" (left to be read).
void ReadThreadLines(SavedLines& lines, LoadedThread& loaded) {
    tscriptthread& t = *loaded.thread;
    CodeImage& image = MutableScriptImage();
    // Lines that are no known keyword are passed over, so after a damaged value the loop finds its
    // place again at the next keyword.
    while (!lines.AtEnd()) {
        std::string line = lines.Next();
        if (line == "THREAD" || line == "END_OF_THREADS") {
            lines.GiveBack(std::move(line));
            return;
        }
        if (line == "BREAKED") {
            InterruptedThread = &t;
        } else if (line == "EXCLUSIVE") {
            ExclusiveThread = &t;
        } else if (line == "REG") {
            if (!ReadValueFromLines(lines, t.R)) loaded.damaged = true;
            std::vector<int32_t> numbers;
            // The four numbers are the instruction pointer and the parameter, evaluation and call
            // depths: "120 2 0 3" resumes at 120 with two parameters, no evaluation values and
            // three call words. The line is read even when the register's value before it failed.
            if (!ParseNumberLine(lines.Next(), numbers) || numbers.size() != 4 ||
                !SetLoadedDepths(t, numbers[1], numbers[2], numbers[3])) {
                loaded.damaged = true;
                SetLoadedDepths(t, 0, 0, 0);
                continue;
            }
            t.ip = numbers[0];
        } else if (line == "PSTACK" || line == "ESTACK") {
            const bool params = line == "PSTACK";
            const int32_t depth = params ? t.paramDepth : t.evalDepth;
            // Reads as many values as the depth from "REG" says. After a failure the position
            // within the values is lost, so the rest are left to be passed over as unknown lines.
            for (int32_t k = 0; k < depth; ++k) {
                tvar& slot = params ? t.P[static_cast<size_t>(k)] : t.E[static_cast<size_t>(k)];
                if (!ReadValueFromLines(lines, slot)) {
                    loaded.damaged = true;
                    break;
                }
            }
        } else if (line == "CSTACK") {
            // The writer leaves the line out at depth 0; reading one here would swallow the next
            // keyword.
            if (t.callDepth == 0) continue;
            std::vector<int32_t> numbers;
            if (!ParseNumberLine(lines.Next(), numbers) || numbers.size() != static_cast<size_t>(t.callDepth)) {
                loaded.damaged = true;
                continue;
            }
            for (size_t k = 0; k < numbers.size(); ++k) t.C[k] = numbers[k];
        } else if (line == "SYNC" || line == "ASYNC") {
            t.sync = line == "SYNC";
        } else if (line == "TRIGGER") {
            int32_t owner = 0;
            if (!ParseWholeNumber(std::string_view(lines.Next()), owner)) loaded.damaged = true;
            // The reverse of `OwnerNumber`: -2 and -1 are the two special blocks, and from 1 up a
            // trigger, found at one index lower. A number past the triggers of this image leaves
            // the thread without an owner.
            if (owner == -2) {
                t.owner = image.finalBlock.get();
            } else if (owner == -1) {
                t.owner = image.startingBlock.get();
            } else if (owner >= 1 && static_cast<size_t>(owner) <= image.triggers.size()) {
                t.owner = image.triggers[static_cast<size_t>(owner) - 1].get();
            } else {
                t.owner = nullptr;
            }
        } else if (line == "HANDLER") {
            int32_t event = 0;
            // Replaces the owner that the "TRIGGER" line before it left at none.
            if (ReadOptionalNumber(lines, event)) t.owner = image.Handler(event);
        } else if (line == "WAITING") {
            int32_t kind = 0;
            // The kind is checked before it is cast, so a number outside 0..5 does not become a
            // wait kind the switch below has no meaning for.
            if (!ParseWholeNumber(std::string_view(lines.Next()), kind) || kind < 0 || kind > 5) {
                loaded.damaged = true;
                continue;
            }
            t.waitKind = static_cast<WaitKind>(kind);
            // Both are cleared first, so a kind that uses one of them or neither does not keep a
            // leftover in the other.
            t.waitTicks = 0;
            t.waitHandle = 0;
            std::vector<int32_t> numbers;
            switch (t.waitKind) {
                case WaitKind::Ticks:
                case WaitKind::Sound:
                    if (!ParseNumberLine(lines.Next(), numbers) || numbers.size() != 1) {
                        loaded.damaged = true;
                    } else {
                        (t.waitKind == WaitKind::Ticks ? t.waitTicks : t.waitHandle) = numbers[0];
                    }
                    break;
                case WaitKind::SpeechThenSound:
                    if (!ParseNumberLine(lines.Next(), numbers) || numbers.size() != 2) {
                        loaded.damaged = true;
                    } else {
                        t.waitTicks = numbers[0];
                        t.waitHandle = numbers[1];
                    }
                    break;
                // Saved without the line that follows, these come back with a handle or a count of 0.
                case WaitKind::GroupTask: ReadOptionalNumber(lines, t.waitHandle); break;
                case WaitKind::Speech: ReadOptionalNumber(lines, t.waitTicks); break;
                default: break;
            }
        }
    }
}

// Whether every reference the value holds (at any depth) names a place that exists.
bool ReferencesSound(const tvar& v) {
    // Walks the value and its nested lists without recursion and checks each reference on the way.
    // The place a reference names is not followed further, just tested for being there.
    const ScriptVariableArrays& vars = ScriptVariables();
    std::vector<const ListNode*> open;
    const tvar* current = &v;
    while (true) {
        if (current->kind == VarKind::Reference) {
            const int32_t index = current->word;
            // The highest valid index for the reference's scope, counted from 1. A scope from 0 up
            // is a place on the parameter stack; an unknown negative scope gets -1, which no index
            // can satisfy.
            const int64_t limit = [&]() -> int64_t {
                switch (current->scope) {
                    case ScopeGameVar: return CurrentGameVariableTable().Count();
                    case ScopeGlobal: return static_cast<int64_t>(vars.global.size());
                    case ScopeExport: return static_cast<int64_t>(vars.exported.size());
                    case ScopeModule: return static_cast<int64_t>(vars.module.size());
                    default: return current->scope >= 0 ? StackSlots : -1;
                }
            }();
            if (index < 1 || index > limit) return false;
            if (current->scope >= 0 && current->frame.present != 0) {
                // A frame reference names the slot base + index - 1: base 10 and index 3 mean slot
                // 12, which must lie below `StackSlots`. The sum is formed in 64 bits so that
                // large numbers from a file cannot overflow it.
                const int64_t base = current->frame.base;
                if (base < 0 || base + index - 1 >= StackSlots) return false;
            }
        } else if (current->kind == VarKind::List && current->first != nullptr) {
            open.push_back(current->first);
        }
        current = nullptr;
        while (!open.empty() && current == nullptr) {
            const ListNode*& next = open.back();
            if (next == nullptr) {
                open.pop_back();
            } else {
                current = &next->value;
                // The list's place on the stack moves on before the element is visited, so when
                // that element is itself a list, the walk returns to the node after it. Lists that
                // have run out are popped on the way.
                next = next->next;
            }
        }
        if (current == nullptr) return true;
    }
}

// The call frames from the top: each is the return address, d display entries, the frame's parameter base and d;
// the bases grow towards the top and stay within the parameter stack, the display entries within their frame's base.
bool CallFramesSound(const tscriptthread& t, const std::vector<bool>& starts) {
    // Walks down from the top, since a frame's size is known from its last word. With call words
    // {50, 4, 7, 1} the top word gives d = 1, 7 is the parameter base, 4 the one display entry and
    // 50 the return address; the frame takes 3 + 1 words and the walk ends at 0.
    int32_t top = t.callDepth;
    int32_t upper = t.paramDepth;
    while (top > 0) {
        // A frame without display entries still has three words, so fewer are a broken stack.
        if (top < 3) return false;
        const int32_t d = t.C[static_cast<size_t>(top - 1)];
        // Bounding d by what is left keeps the display entries and the return address below within
        // the stack.
        if (d < 0 || d > top - 3) return false;
        const int32_t base = t.C[static_cast<size_t>(top - 2)];
        if (base < 0 || base > upper) return false;
        for (int32_t k = top - 2 - d; k < top - 2; ++k) {
            const int32_t display = t.C[static_cast<size_t>(k)];
            if (display < 0 || display > base) return false;
        }
        const int32_t ret = t.C[static_cast<size_t>(top - 3 - d)];
        if (ret < 0 || static_cast<size_t>(ret) >= starts.size() || !starts[static_cast<size_t>(ret)]) return false;
        // The frame below was entered earlier, so its base may not lie above this one's.
        upper = base;
        top -= 3 + d;
    }
    return true;
}

bool LoadedThreadSound(const LoadedThread& loaded, const std::vector<bool>& starts) {
    const tscriptthread& t = *loaded.thread;
    if (loaded.damaged) return false;
    // The pointer must stand at the start of an instruction: one that points between starts would
    // have the interpreter take an operand for an instruction.
    if (t.ip < 0 || static_cast<size_t>(t.ip) >= starts.size() || !starts[static_cast<size_t>(t.ip)]) return false;
    // The frames and the values are checked up to the depths, which `SetLoadedDepths` has already
    // limited to the size of the stacks.
    if (!CallFramesSound(t, starts)) return false;
    if (!ReferencesSound(t.R)) return false;
    for (int32_t k = 0; k < t.paramDepth; ++k) {
        if (!ReferencesSound(t.P[static_cast<size_t>(k)])) return false;
    }
    for (int32_t k = 0; k < t.evalDepth; ++k) {
        if (!ReferencesSound(t.E[static_cast<size_t>(k)])) return false;
    }
    return true;
}

// Marks where instructions begin by stepping over each one's length: lengths 2, 1 and 3 mark 0, 2
// and 3. The walk relies on `InstructionLength` being at least 1 for each word it meets, or it
// would not advance.
std::vector<bool> InstructionStarts(const std::vector<int32_t>& code) {
    std::vector<bool> starts(code.size(), false);
    for (size_t at = 0; at < code.size(); at += static_cast<size_t>(InstructionLength(code[at]))) starts[at] = true;
    return starts;
}

void ShowScriptQuery(std::string_view text) {
    // Each char becomes one UTF-16 unit, which keeps ASCII text as it is.
    const std::u16string wide(text.begin(), text.end());
    const std::u16string answers[] = {u"OK"};
    world::CurrentWorldHooks().ShowQuery(wide, answers, true);
}

void ReadThreadSection(SavedLines& lines) {
    std::vector<LoadedThread> loaded;
    while (!lines.AtEnd()) {
        const std::string line = lines.Next();
        if (line == "END_OF_THREADS") break;
        if (line != "THREAD") continue;
        tscriptthread* t = alloc_thread();
        // Reset before reading, so a keyword line the file lacks leaves the reset state and
        // nothing from an earlier use of the thread.
        thread_reset(*t);
        loaded.push_back({t, false});
        ReadThreadLines(lines, loaded.back());
        // The thread becomes live after its lines have been taken in, whether or not they were
        // damaged; the check below decides over the whole set.
        t->live = true;
    }
    const std::vector<bool> starts = InstructionStarts(ScriptImage().code);
    for (const LoadedThread& t : loaded) {
        // One unsound thread ends the load of them all: the threads are freed and the player is
        // told. The pointers in `loaded` must not be used after that, hence the immediate return.
        if (LoadedThreadSound(t, starts)) continue;
        ZORL_free_threads();
        ShowScriptQuery(ScriptDamagedQuery);
        return;
    }
}

void SkipThreadSection(SavedLines& lines) {
    // The condition does the reading, and the closing keyword is consumed with the rest, so the
    // main loop goes on with the line after the section.
    while (!lines.AtEnd() && lines.Next() != "END_OF_THREADS") {
    }
}

void ReadMarkLines(SavedLines& lines) {
    CodeImage& image = MutableScriptImage();
    std::vector<int32_t> marks;
    // Marks belong to triggers by position, so they are taken when the count agrees and otherwise
    // left as they are. The second line is read either way, which keeps it from being taken for a
    // keyword.
    if (ParseNumberLine(lines.Next(), marks) && marks.size() == image.triggers.size()) {
        for (size_t k = 0; k < marks.size(); ++k) image.triggers[k]->mark = marks[k];
    }
    if (ParseNumberLine(lines.Next(), marks) && marks.size() == static_cast<size_t>(EventCount)) {
        for (int32_t e = 1; e <= EventCount; ++e) {
            // The line has a number for each event, 0 where there is no handler, so event e stands
            // at position e - 1.
            if (ScriptBlock* handler = image.Handler(e)) handler->mark = marks[static_cast<size_t>(e) - 1];
        }
    }
}

}  // namespace

// Writes a value of any depth without recursion, with `open` holding the next node of each list
// under way. A list (1, (2)) gives "l2", "i1", "l1", "i2", "]", "]": the count goes first, then
// the elements, then the bracket once the nodes run out.
void AppendValueLines(std::string& out, const tvar& v) {
    std::vector<const ListNode*> open;
    const tvar* current = &v;
    while (true) {
        if (current->kind == VarKind::List) {
            int32_t count = 0;
            for (const ListNode* node = current->first; node != nullptr; node = node->next) ++count;
            AddSavedLine(out, "l" + std::to_string(count));
            open.push_back(current->first);
        } else {
            AppendScalarLine(out, *current);
        }
        current = nullptr;
        while (!open.empty() && current == nullptr) {
            // A reference into the stack, so that stepping it moves the list's own place on to the
            // node after the one about to be written.
            const ListNode*& next = open.back();
            if (next == nullptr) {
                AddSavedLine(out, "]");
                open.pop_back();
            } else {
                current = &next->value;
                next = next->next;
            }
        }
        if (current == nullptr) return;
    }
}

bool ReadValueLines(core::PakTextFile& file, tvar& out) {
    // The wrapper lives for this one call. Reading a value gives no line back, so none is lost
    // with the wrapper and the file stands right after the value.
    SavedLines lines(file);
    return ReadValueFromLines(lines, out);
}

// Builds the whole state in memory, in the section order the reader depends on. Without loaded
// scripts the text is the single line "NOT_COMPILED", which the reader accepts as complete.
std::string ScriptStateText() {
    std::string out;
    if (!ScriptsLoaded) {
        AddSavedLine(out, "NOT_COMPILED");
        return out;
    }
    const CodeImage& image = ScriptImage();
    const ScriptVariableArrays& vars = ScriptVariables();
    const CodeFileNames names = CompiledVariableNames();
    AppendVariableSection(out, "GLOBAL", vars.global, names.global);
    AppendVariableSection(out, "EXPORT", vars.exported, names.exported);
    AppendVariableSection(out, "LOCAL", vars.module, names.module);

    AddSavedLine(out, "TV_VAR");
    // Neither names nor numbers are written: the values stand in the order of
    // `WritableGameVariables`, and the reader walks the same list. Changing that list changes the
    // meaning of the lines.
    for (int32_t number : WritableGameVariables()) AppendValueLines(out, ZORL_get_game_var(number));
    AppendCreationSection(out);

    AddSavedLine(out, "INST");
    // The reader compares these sums to decide whether the saved threads still fit the code; the
    // sums under "CODE" it reads past.
    AddSavedLine(out, SumsLine(InstructionSums(image.code)));
    AddSavedLine(out, "CODE");
    AddSavedLine(out, SumsLine(CodeWordSums(image.code)));

    std::string flags;
    std::vector<int32_t> marks;
    for (const auto& trigger : image.triggers) {
        flags += trigger->enabled ? '+' : '-';
        marks.push_back(trigger->mark);
    }
    AddSavedLine(out, "TRIGGERS");
    AddSavedLine(out, flags);
    flags.clear();
    std::vector<int32_t> handlerMarks;
    for (int32_t e = 1; e <= EventCount; ++e) {
        const ScriptBlock* handler = image.Handler(e);
        // An event without a handler gets an "X" so that position e - 1 still belongs to event e:
        // "+X-" means event 1 enabled, event 2 without a handler and event 3 disabled.
        flags += handler == nullptr ? 'X' : (handler->enabled ? '+' : '-');
        handlerMarks.push_back(handler != nullptr ? handler->mark : 0);
    }
    AddSavedLine(out, "EVENT_TRIGGERS");
    AddSavedLine(out, flags);
    AddSavedLine(out, "MARKS");
    AddSavedLine(out, JoinNumbers(marks));
    AddSavedLine(out, JoinNumbers(handlerMarks));

    AddSavedLine(out, "THREADS");
    for (const tscriptthread* t = ThreadList; t != nullptr; t = t->next) {
        // Threads in the list that are not live are left out of the file.
        if (t->live) AppendThread(out, *t);
    }
    AddSavedLine(out, "END_OF_THREADS");
    AddSavedLine(out, "TAGS");
    ZORL_write_tags(out);
    return out;
}

void ZORL_save_state(const std::filesystem::path& path) {
    const std::string text = ScriptStateText();
    platform::WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Tells whether a saved state is whole without loading it, so it can be asked before anything in
// the running game is changed. The test is the one `ReadScriptState` ends with: scripts not
// loaded, or tags that close.
bool ScriptStateComplete(std::span<const uint8_t> text) {
    // Lines end as the text files' reader ends them: at CR LF, CR or LF.
    std::vector<std::string_view> lines;
    const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
    for (size_t at = 0; at < all.size();) {
        size_t end = at;
        while (end < all.size() && all[end] != '\r' && all[end] != '\n') ++end;
        lines.push_back(all.substr(at, end - at));
        at = end;
        // Steps over one line end: a LF or a lone CR takes one character, a CR with a LF after it
        // takes both, so CR LF does not produce an extra empty line.
        if (at < all.size() && all[at++] == '\r' && at < all.size() && all[at] == '\n') ++at;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "NOT_COMPILED") return true;
        // If the lines after it do not close the tags, the search goes on: a variable's name line
        // can read "TAGS" too.
        if (lines[i] == "TAGS" && TagLinesClose(std::span(lines).subspan(i + 1))) return true;
    }
    return false;
}

void ReadScriptState(core::PakTextFile& file) {
    file.Open();
    // Cleared up front, because just a thread marked "BREAKED" in the file sets it again.
    InterruptedThread = nullptr;
    SavedLines lines(file);
    // Stays false until an "INST" section agrees with the current code, so threads that come
    // without one are treated as belonging to changed scripts.
    bool instMatches = false;
    const CodeFileNames names = CompiledVariableNames();
    ScriptVariableArrays& vars = ScriptVariables();
    CodeImage& image = MutableScriptImage();
    // The writer ends every file with the tags' closing 0: a file that stops before it was cut.
    bool complete = false;
    const std::string name = file.Name();  // the closing sets the file up on nothing
    while (!lines.AtEnd()) {
        const std::string line = lines.Next();
        // Ends the reading at once: the writer puts nothing after this line, and there is no tag
        // section to prove completeness.
        if (line == "NOT_COMPILED") {
            ScriptsLoaded = false;
            complete = true;
            break;
        }
        if (line == "GLOBAL") {
            ReadVariableSection(lines, vars.global, names.global);
        } else if (line == "EXPORT") {
            ReadVariableSection(lines, vars.exported, names.exported);
        } else if (line == "LOCAL") {
            ReadVariableSection(lines, vars.module, names.module);
        } else if (line == "TV_VAR") {
            // The list gives the order in which the values were written, so one value has to be
            // read for each number to keep the rest in step.
            for (int32_t number : WritableGameVariables()) {
                ScopedVar value;
                ReadValueFromLines(lines, value.v);
                ZORL_set_game_var(number, value.v);
            }
        } else if (line == CreationKeyword) {
            ReadCreationSection(lines);
        } else if (line == "INST") {
            std::vector<int32_t> numbers;
            const CodeSums sums = InstructionSums(image.code);
            // All three sums must agree with those of the image in memory. The saved threads hold
            // positions in the code, which mean nothing once the instructions differ.
            instMatches = ParseNumberLine(lines.Next(), numbers) && numbers.size() == 3 && numbers[0] == sums.count &&
                          numbers[1] == sums.sum && numbers[2] == sums.weighted;
        } else if (line == "CODE") {
            // Reads past the line of sums; it plays no part in the decision about the threads.
            lines.Next();
        } else if (line == "TRIGGERS") {
            const std::string flags = lines.Next();
            const bool fits = flags.size() == image.triggers.size();
            // Flags belong to triggers by position, so a line of another length cannot be assigned
            // and all triggers are enabled. Testing `fits` first also keeps `flags[k]` within the
            // line.
            for (size_t k = 0; k < image.triggers.size(); ++k) image.triggers[k]->enabled = !fits || flags[k] == '+';
        } else if (line == "EVENT_TRIGGERS") {
            const std::string flags = lines.Next();
            for (int32_t e = 1; e <= EventCount; ++e) {
                if (ScriptBlock* handler = image.Handler(e)) {
                    // A handler is enabled by a "+" at its place; a line too short to reach it, or
                    // an "X" there, disables it.
                    handler->enabled =
                        static_cast<size_t>(e) <= flags.size() && flags[static_cast<size_t>(e) - 1] == '+';
                }
            }
        } else if (line == "MARKS") {
            ReadMarkLines(lines);
        } else if (line == "THREADS") {
            // With other instructions the variables, flags and tags are still taken over; the
            // threads are dropped and the player is told. Their lines are skipped to the closing
            // keyword so that the tags after them are found.
            if (instMatches) {
                ReadThreadSection(lines);
            } else {
                ShowScriptQuery(ScriptChangedQuery);
                SkipThreadSection(lines);
            }
        } else if (line == "TAGS") {
            // Nothing is given back here: the keyword line was the last one read.
            complete = ZORL_read_tags(lines.File());
        }
    }
    // The file carries no flag for the starting block, so it is set here, also after
    // "NOT_COMPILED".
    if (image.startingBlock) image.startingBlock->enabled = false;
    file.Close();
    // Thrown last, with the file already closed. What was read up to the cut stays in force, so a
    // caller that must not lose the running state has to check with `ScriptStateComplete`
    // beforehand.
    if (!complete) throw ScriptStateError("The saved script state " + name + " ends early");
}

void ZORL_load_state(core::TPak& pak, std::string_view path) {
    core::PakTextFile file;
    // Binds the file object to the path inside `pak`; opening and closing are left to
    // `ReadScriptState`.
    core::AssignTextFile(pak, file, path);
    ReadScriptState(file);
}

void ZORL_load_state(std::string_view path) {
    ZORL_load_state(core::GamePak(), path);
}

}  // namespace zorl
