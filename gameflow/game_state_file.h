// The game-state file as a whole: a mission map, or the map state of a saved game. A file is a run of sections,
// each opened by its keyword; the writer puts them in one fixed order, and the reader takes them in any order until
// the end of the file, handing each to the reader of its keyword.
//
// Both lists are tables (GsWriterSections, GsReaderSections), each entry naming the cells of the game-state tables
// that its section holds, so a table test can carry every one of them through a file and back.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/deferred_refs.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_mode.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "world/object_records.h"

namespace flow {

// What is being read: the map of a mission that is starting, or a saved game being loaded.
enum class GsFileKind { MissionMap, SavedGame };

// The writer's state while it writes one file.
struct GsWriteContext {
    GsWriter& writer;
    // The folder of the file (a system name ending in a separator, or empty); the side files go there.
    std::string folder;
    // When set, the node side file is written into it instead of the folder (a save made in memory); it is left
    // empty without a map grid, when no node file is written.
    std::vector<uint8_t>* nodeFile = nullptr;
};

// The reader's state while it reads one file.
struct GsLoadContext {
    GsReader& reader;
    std::string folder;
    GsFileKind kind = GsFileKind::MissionMap;
    // The main definitions held SMALL_VERSION: the file was written by the small edition.
    bool smallFile = false;
    DeferredRefs refs;
    // Places of references that belong to no object record (a base's depot); they stay where they are until the
    // steps below have run.
    std::deque<world::ObjectRef> heldRefs;
    // Run in the order added once the references are resolved: they hand the held references on.
    std::vector<std::function<void()>> afterRefs;
    // Scratch records that took the game state of objects whose creation failed; freed once the references of the
    // file are resolved (some of those may point into them).
    std::vector<world::tmapobject*> droppedStates;
    // The seeds of the 22 random streams as the random-stream section left them; the objects made after it draw from
    // some streams, so the end of the load puts these back. None when the file holds no random streams.
    std::optional<std::array<uint32_t, core::RandomStreamCount>> randomSeeds;
};

struct GsWriterSection {
    uint8_t keyword;
    void (*write)(GsWriteContext& context);
    // The names of the game-state cells the section holds.
    std::span<const std::string_view> cells;
};

struct GsReaderSection {
    uint8_t keyword;
    // Called after the section's keyword has been read.
    void (*read)(GsLoadContext& context);
    std::span<const std::string_view> cells;
};

// Checks of values read from a file. The value unchanged when lo <= value <= hi, else the reader's error "Value v out
// of range lo..hi for KEYWORD".
int32_t GsCheckRange(const GsReader& reader, int32_t value, int32_t lo, int32_t hi, uint8_t keyword);
// Nothing when (x, y) is a hex of the map, else "Bad number n in KEYWORD" naming the coordinate that leaves it (the
// row first); with no map every hex is off it.
void GsCheckHexOnMap(const GsReader& reader, int32_t x, int32_t y, uint8_t keyword);
// The reader's error "Too many ITEMS in SECTION (at most n)": a count beyond the size of the table it fills.
[[noreturn]] void GsTooMany(const GsReader& reader, std::string_view items, uint8_t section, int32_t most);
// An item of whole numbers on a line of its own: the keyword, then the values.
void WriteIntItem(GsWriter& writer, uint8_t keyword, int32_t value);
void WriteIntsItem(GsWriter& writer, uint8_t keyword, std::initializer_list<int32_t> values);
// A file name: it must pass IsSafeDataName, else the reader's error "Unsafe file name "name" in KEYWORD".
std::string GsReadDataName(GsReader& reader, uint8_t keyword);

// In the order the writer puts them.
std::span<const GsWriterSection> GsWriterSections();
// Every keyword that may open a section at the top level of a file.
std::span<const GsReaderSection> GsReaderSections();

// Writes folder + fileName in the given form: every section of GsWriterSections, each followed by an empty text
// line, then the end of the file. The side files (the nodes, the screen sectors) go into the same folder.
void WriteGameState(std::string_view folder, std::string_view fileName, GsMode form);
// The same in the binary form into `stateFile`, the node side file into `nodeFile` (empty without a map grid);
// the buffers' room is kept for the next write.
void WriteGameStateBytes(std::vector<uint8_t>& stateFile, std::vector<uint8_t>& nodeFile);

// Set while a load finishes: the objects it made are put on the map and their derived values computed.
extern bool GameStateAfterLoad;

// Reads the game-state file folder + fileName of the game pack in the given form. While it reads, the world's
// loading flag is set (also when the read fails); the base list and the map marker count start empty. After the last
// section the references between objects are resolved and, when the player has a side, the viewing side becomes the
// team that side's fog is shown as. Then, with the loading flag cleared and GameStateAfterLoad set, the objects are
// finished (FinishObjectsAfterLoad). Last, when the file held the random streams, their seeds are put back as that
// section gave them and the selected one goes into the generator. A damaged file raises EGameStateError; "UNITS" and
// words that are no keyword at the top level are "Unknown keyword found", any other keyword that opens no section
// "Unexpected keyword '...'". With an echo, every value read is also written through it (GsReader::SetEcho).
void LoadGameStateFile(std::string_view folder, std::string_view fileName, GsMode form, GsFileKind kind,
                       GsWriter* echo = nullptr);

}  // namespace flow
