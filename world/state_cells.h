// The world's tables of game state: every mutable cell of the battlefield the world keeps, with its reset and its
// part of the state hash (core/state_table.h). The world table holds the global game state, the object table with
// its three lists and the map grid; the rules table holds the rules database with its counts.
#pragma once

#include <cstdint>
#include <span>

#include "core/state_table.h"

namespace world {

struct tmapcell;
struct tmapnode;
struct tmapobject;

// In reset order: the objects come first, so that the records held by later cells are freed before those cells
// make new ones.
std::span<const core::StateCell> WorldStateCells();
// The rules database, the counts and the display-name lists.
std::span<const core::StateCell> RulesStateCells();

// The hash of every hashed cell of the rules table. Nothing writes the rules during play, so it is taken once, when
// rules are loaded or reset (LoadRulesFile, LoadRulesText, LoadGameRules, ResetGameRules), and kept; code that
// changes a rule outside those takes it again.
void TakeRulesDigest();
// Resets every cell of the rules table and takes the digest, which is the same after every reset: it is taken once.
void ResetRulesTable();
uint64_t RulesDigest();

// The hashed fields of one hex and of one node, as one packed run each. The map grid's cell adds, for each row
// in use, only the part that lies on the map, a batch of records at a time.
void HashState(core::StateHasher& h, const tmapcell& c);
void HashState(core::StateHasher& h, const tmapnode& n);

// An object record: its common part as a few wide copies of the fields that lie side by side, then its kind's
// fields. The same stream as HashObjectFieldByField gives, the common part's fields (CommonHashedFields) one by one.
void HashState(core::StateHasher& h, const tmapobject& object);
void HashObjectFieldByField(core::StateHasher& h, const tmapobject& object);

// Adds every hashed cell of the world table, then the rules digest: the world's part of the one game-state hash
// (flow::GameStateHash).
void HashWorldState(core::StateHasher& hasher);

}  // namespace world
