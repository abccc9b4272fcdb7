/*
 * Turns a linked program into the bytes of code.bin and back, and decides whether that stored
 * image may replace compiling the mission's sources. Writing takes a code image plus the names
 * gathered from the compiler's scopes; loading runs through a bounds-checked reader, a check of
 * the image, its installation and the declaring of the names. Writer and reader walk the same
 * field order, so a change to one has to be made in the other.
 */
#include "script/code_file.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "platform/byte_io.h"
#include "script/compile_mission.h"
#include "script/image_check.h"
#include "script/parser.h"
#include "script/scopes.h"
#include "script/script_events.h"
#include "script/script_state.h"
#include "world/game_state.h"

namespace zorl {

namespace {

const char CodeFileShortText[] = "Unexpected end of file (ZORL_load_bin)";
const char CodeFileDamagedText[] = "Damaged code.bin (ZORL_load_bin): ";

[[noreturn]] void CodeFileShort() {
    throw CodeFileError(CodeFileShortText);
}

[[noreturn]] void CodeFileDamaged(const std::string& what) {
    throw CodeFileError(CodeFileDamagedText + what);
}

// Reads "code.bin" from the front; running out of bytes is the short file.
class CodeFileReader {
public:
    explicit CodeFileReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    int32_t Int() {
        Need(4);
        int32_t v = static_cast<int32_t>(platform::LoadU32(bytes_.data() + pos_));
        pos_ += 4;
        return v;
    }
    uint8_t Byte() {
        Need(1);
        return bytes_[pos_++];
    }
    std::string Text(size_t count) {
        Need(count);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), count);
        pos_ += count;
        return s;
    }
    // A count of items of at least `each` bytes: negative is damage, more than the rest can hold is the short file.
    int32_t Count(const char* what, size_t each) {
        int32_t n = Int();
        if (n < 0) CodeFileDamaged(std::string("negative ") + what + " " + std::to_string(n));
        // The product is taken in 64 bits so that a huge count cannot wrap past the check. Three
        // triggers of 25 bytes need 75 bytes, so with 74 left the file is short.
        if (static_cast<uint64_t>(n) * each > bytes_.size() - pos_) CodeFileShort();
        return n;
    }

    std::unique_ptr<ScriptBlock> Block() {
        auto block = std::make_unique<ScriptBlock>();
        block->entry = Int();
        block->mark = Int();
        block->period = Int();
        block->offset = Int();
        block->enabled = Byte() != 0;
        Need(3);
        pos_ += 3;
        block->sourceFile = Int();
        block->sourceLine = Byte();
        return block;
    }

private:
    void Need(size_t count) const {
        // Each advance of pos_ follows a Need for the same amount, so pos_ never passes the end
        // and the subtraction cannot wrap.
        if (count > bytes_.size() - pos_) CodeFileShort();
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Only a trigger's own period, offset and enabled flag are stored. Other blocks get fixed values
// in the same 25 bytes, so one reader routine, Block, serves them all.
void WriteCodeBlock(platform::ByteWriter& out, const ScriptBlock& block, bool trigger) {
    out.I32(block.entry);
    out.I32(block.mark);
    out.I32(trigger ? block.period : 1);
    out.I32(trigger ? block.offset : 0);
    out.U8(trigger ? (block.enabled ? 1 : 0) : 1);
    out.Zeros(3);
    out.I32(block.sourceFile);
    out.U8(static_cast<uint8_t>(block.sourceLine & 0xFF));
}

void WriteCodeNames(platform::ByteWriter& out, const std::vector<std::string>& names) {
    out.I32(static_cast<int32_t>(names.size()));
    for (const std::string& name : names) {
        // The length goes into a single byte, so 255 is the longest that fits. Throwing here
        // abandons the whole buffer and WriteCodeBin returns nothing.
        if (name.size() > 255) throw CodeFileError("The variable name '" + name + "' is too long for code.bin");
        out.U8(static_cast<uint8_t>(name.size()));
        out.String(name);
    }
}

std::vector<std::string> ReadCodeNames(CodeFileReader& in, int32_t expected, const char* what) {
    int32_t count = in.Count((std::string(what) + " name count").c_str(), 1);
    // The count is stored twice, here and at the head of the file, and the two must agree because
    // DeclareLoadedNames sets variableCount from the list.
    if (count != expected) {
        CodeFileDamaged(std::to_string(count) + " " + what + " names for " + std::to_string(expected) + " variables");
    }
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) names.push_back(in.Text(in.Byte()));
    return names;
}

// Functions share the identifier list with variables and are left out. Sorting by number lets the
// position carry the number, which the file does not store; DeclareLoadedNames restores it as
// position plus one. A null scope gives an empty list.
std::vector<std::string> ScopeVariableNames(const ZorlScope* scope) {
    std::vector<std::string> names;
    if (scope == nullptr) return names;
    std::vector<const ZorlIdent*> variables;
    for (const auto& ident : scope->identifiers) {
        if (ident->kind != IdentFunction) variables.push_back(ident.get());
    }
    std::sort(variables.begin(), variables.end(),
              [](const ZorlIdent* a, const ZorlIdent* b) { return a->number < b->number; });
    for (const ZorlIdent* ident : variables) names.push_back(ident->name);
    return names;
}

// Numbers start at 1: a list of x and y declares x as 1 and y as 2. The scope is expected to be
// freshly made, since entries are appended while variableCount is overwritten with the list's
// length.
void DeclareLoadedNames(ZorlScope* scope, const std::vector<std::string>& names) {
    for (size_t k = 0; k < names.size(); ++k) {
        auto ident = std::make_unique<ZorlIdent>();
        ident->name = names[k];
        ident->kind = IdentVariable;
        ident->number = static_cast<int32_t>(k + 1);
        ident->scope = scope;
        scope->identifiers.push_back(std::move(ident));
    }
    scope->variableCount = static_cast<int32_t>(names.size());
}

std::string CodeFileMissionEntry(const std::string& name) {
    return "Missions\\" + ScriptMission() + "\\" + name;
}

}  // namespace

CodeFileNames CompiledVariableNames() {
    const ZorlScopeTree& scopes = CompilerScopes();
    return {ScopeVariableNames(scopes.global), ScopeVariableNames(scopes.exports), ScopeVariableNames(scopes.module)};
}

std::vector<uint8_t> WriteCodeBin(const CodeImage& image, const CodeFileNames& names) {
    platform::ByteWriter out;
    out.I32(image.globalCount);
    out.I32(image.exportCount);
    out.I32(image.moduleCount);
    if (image.startingBlock) {
        out.U8(1);
        WriteCodeBlock(out, *image.startingBlock, false);
    }
    if (image.finalBlock) {
        out.U8(2);
        WriteCodeBlock(out, *image.finalBlock, false);
    }
    out.U8(0);
    out.I32(static_cast<int32_t>(image.triggers.size()));
    for (const auto& trigger : image.triggers) WriteCodeBlock(out, *trigger, true);
    // Handlers are sparse: only events that have one are written, each led by its number. Numbers
    // start at 1, so the closing 0 cannot be mistaken for an event.
    for (int32_t event = 1; event <= EventCount; ++event) {
        if (const ScriptBlock* handler = image.Handler(event)) {
            out.I32(event);
            WriteCodeBlock(out, *handler, false);
        }
    }
    out.I32(0);
    out.I32(static_cast<int32_t>(image.code.size()));
    for (int32_t word : image.code) out.I32(word);
    out.I32(static_cast<int32_t>(image.strings.size()));
    for (const std::string& s : image.strings) {
        out.I32(static_cast<int32_t>(s.size()));
        out.String(s);
    }
    WriteCodeNames(out, names.global);
    WriteCodeNames(out, names.exported);
    WriteCodeNames(out, names.module);
    return out.Take();
}

std::vector<uint8_t> WriteCrcBin() {
    platform::ByteWriter out;
    out.U32(CodeFileMarker);
    return out.Take();
}

CodeFileContents ReadCodeBin(std::span<const uint8_t> bytes) {
    CodeFileReader in(bytes);
    CodeFileContents c;
    CodeImage& image = c.image;
    const char* countNames[] = {"global variable count", "exported variable count", "module variable count"};
    int32_t* counts[] = {&image.globalCount, &image.exportCount, &image.moduleCount};
    for (int k = 0; k < 3; ++k) {
        *counts[k] = in.Int();
        if (*counts[k] < 0)
            CodeFileDamaged(std::string("negative ") + countNames[k] + " " + std::to_string(*counts[k]));
    }
    for (;;) {
        uint8_t tag = in.Byte();
        if (tag == 0) break;
        if (tag == 1) image.startingBlock = in.Block();
        if (tag == 2) image.finalBlock = in.Block();
    }
    int32_t triggers = in.Count("trigger count", CodeBlockBytes);
    image.triggers.reserve(static_cast<size_t>(triggers));
    for (int32_t k = 0; k < triggers; ++k) image.triggers.push_back(in.Block());
    for (;;) {
        int32_t event = in.Int();
        if (event == 0) break;
        if (event < 1 || event > EventCount) {
            CodeFileDamaged("event number " + std::to_string(event) + " not in 1.." + std::to_string(EventCount));
        }
        // The range check above keeps the index inside the array: event 1 goes to index 0 and
        // event 61 to index 60. If an event is repeated, the last block stays.
        image.handlers[static_cast<size_t>(event - 1)] = in.Block();
    }
    int32_t words = in.Count("code word count", 4);
    // Count only proves that the bytes are there; the limit on code words is a separate rule, and
    // exactly 65536 words still pass.
    if (words > MaxCodeWords) {
        CodeFileDamaged(std::to_string(words) + " code words, more than " + std::to_string(MaxCodeWords));
    }
    image.code.reserve(static_cast<size_t>(words));
    for (int32_t k = 0; k < words; ++k) image.code.push_back(in.Int());
    int32_t strings = in.Count("string count", 4);
    image.strings.reserve(static_cast<size_t>(strings));
    for (int32_t k = 0; k < strings; ++k) {
        int32_t length = in.Count("string length", 1);
        image.strings.push_back(in.Text(static_cast<size_t>(length)));
    }
    c.names.global = ReadCodeNames(in, image.globalCount, "global");
    c.names.exported = ReadCodeNames(in, image.exportCount, "exported");
    c.names.module = ReadCodeNames(in, image.moduleCount, "module");
    return c;
}

// ZORL_prepare runs first because it makes the scopes the names are declared into, and it discards
// the earlier scripts even if the new bytes turn out unusable. ScriptsLoaded stays false on
// success too; ZORL_load_code sets it afterwards.
void LoadCodeBinBytes(std::span<const uint8_t> bytes) {
    ZORL_prepare();
    try {
        CodeFileContents c = ReadCodeBin(bytes);
        try {
            ValidateCodeImage(c.image, CurrentImageLimits());
        } catch (const CodeImageError& e) {
            // Rethrown as CodeFileError, which is a CompileError, so callers can handle it like a
            // failed compilation. The outer handler still does its clean-up.
            CodeFileDamaged(e.what());
        }
        InstallCodeImage(std::move(c.image));
        const ZorlScopeTree& scopes = CompilerScopes();
        // Only c.image was moved from; the names in c are still intact.
        DeclareLoadedNames(scopes.global, c.names.global);
        DeclareLoadedNames(scopes.exports, c.names.exported);
        DeclareLoadedNames(scopes.module, c.names.module);
    } catch (...) {
        // Undoes a partly finished load before passing the error on, since the image may already
        // be installed when declaring a name fails.
        InstallCodeImage(CodeImage{});
        ZORL_drop_scopes();
        ScriptsLoaded = false;
        throw;
    }
}

void ZORL_load_bin(core::TPak& pak, std::string_view path) {
    std::optional<std::vector<uint8_t>> bytes = pak.ReadFileBuffer(path);
    LoadCodeBinBytes(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
}

bool ZORL_code_up_to_date(core::TPak& pak) {
    core::TPakVFS& vfs = pak.Vfs();
    const std::string crcName = CodeFileMissionEntry("crc.bin");
    if (!vfs.FileExists(crcName)) return false;
    try {
        std::optional<std::vector<uint8_t>> crc = pak.ReadFileBuffer(crcName);
        if (!crc || crc->size() < 4 || platform::LoadU32(crc->data()) != CodeFileMarker) return false;
    } catch (const platform::Error&) {
        return false;  // an entry that cannot be read
    }
    const std::string codeName = CodeFileMissionEntry("code.bin");
    if (!vfs.FileExists(codeName)) return false;
    const int64_t codeAge = vfs.FileAge(codeName);
    // With a build time of 0, a single source with a time above 0 is enough to refuse the image.
    const uint32_t built = codeAge < 0 ? 0 : static_cast<uint32_t>(codeAge);
    auto newer = [&](const std::string& name) {
        int64_t age = vfs.FileAge(name);
        // The comparison is strict, so a source with the same time as code.bin does not count as
        // newer.
        return age >= 0 && static_cast<uint32_t>(age) > built;
    };
    for (const std::string& entry : world::MissionScriptSources) {
        // The first character is the enable mark and not part of the file name: "+Intro" checks
        // Intro.src.
        if (newer(CodeFileMissionEntry((entry.empty() ? std::string() : entry.substr(1)) + ".src"))) return false;
    }
    if (newer("..\\ZORL\\Prg\\Constants.dat")) return false;
    if (newer(CodeFileMissionEntry("map.txt"))) return false;
    return true;
}

bool ZORL_load_code(core::TPak& pak) {
    if (!ZORL_code_up_to_date(pak)) return false;
    ZORL_load_bin(pak, CodeFileMissionEntry("code.bin"));
    // ZORL_alloc_runtime returns at once unless ScriptsLoaded is set, so the flag has to come
    // first. If loading throws, neither step runs.
    ScriptsLoaded = true;
    ZORL_alloc_runtime();
    return true;
}

bool ZORL_load_code() {
    return core::DataPaksOpen() && ZORL_load_code(core::GamePak());
}

}  // namespace zorl
