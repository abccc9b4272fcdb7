// Script events and the per-tick script step.
//
// Game code raises one of the 61 script events with its values; when the scripts declare an enabled handler for it,
// a new thread starts there with the values as its parameters and runs at once, inside the raising call, until it
// ends or waits (unless another thread is exclusive: then it waits in the list until it may run). The script step
// `ZORL_tick`, once per game tick, starts the `starting` block at the first step, starts the triggers that are due,
// counts the waits down and runs every thread that may run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "script/code_image.h"

namespace zorl {

struct EventName {
    std::string_view name;
    int32_t params;  // the parameters a handler declares
};

// Event n is entry n - 1.
extern const std::array<EventName, EventCount> EventNameTable;
// The number of the event called `name`, letter case ignored; false when there is none.
bool FindEventName(std::string_view name, int32_t& number);

// True while a code image is compiled or loaded and its variables allocated.
extern bool ScriptsLoaded;
// False until the first script step after the scripts were loaded.
extern bool FirstTickDone;
// The script clock is the game tick counter plus this offset (dialogues and in-game sequences hold the clock still).
extern int32_t ScriptClockOffset;

// The game tick counter plus `ScriptClockOffset`, wrapping in 32 bits.
int32_t ScriptClock();

// Raises the event with the values given. A handler receives exactly as many values as it declares: missing ones
// are integer 0, surplus ones are dropped. Nothing happens without loaded scripts, without a handler for the event
// (or an event number outside 1..61) or when the handler is disabled. An error of the handler's run passes through.
void RaiseScriptEventWith(int32_t event, std::span<const int32_t> values);

void ZORL_raise_event(int32_t event);
void ZORL_raise_event1(int32_t event, int32_t a1);
void ZORL_raise_event2(int32_t event, int32_t a1, int32_t a2);
void ZORL_raise_event3(int32_t event, int32_t a1, int32_t a2, int32_t a3);
void ZORL_raise_event4(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void ZORL_raise_event5(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
void ZORL_raise_event8(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8);
void ZORL_raise_event10(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8, int32_t a9, int32_t a10);

// The script step, once per game tick:
// 1. nothing without loaded scripts;
// 2. at the first step: the unit-identifier list is built again and the `starting` block gets a thread;
// 3. while an interrupted thread is set and not waiting, only the threads from it on run; otherwise the due triggers
//    start (not at game tick 0), the waits count down and every thread that may run runs;
// 4. an exclusive thread that has ended, and an interrupted one that has ended, lose their mark;
// 5. ended threads are removed (not while an interrupted thread is set and not waiting).
void ZORL_tick();

// Starts a thread at every enabled trigger that is due at the script clock, in declaration order: the clock has
// passed the trigger's offset and (clock - offset) is a multiple of its period (a period of 0 or less counts as 1).
// Nothing while an exclusive thread is set.
void ZORL_start_triggers();

}  // namespace zorl
