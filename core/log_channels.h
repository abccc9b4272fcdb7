// The 16 numbered log channels, and the small reporting services beside them: the display result line, the warning
// box and the fatal exit.
//
// Each channel is a text file of its own, "LOG_" + computer name + "_" + the channel's file name, in the program
// folder (the script channel's lies in "C:\", which is the program folder too). A channel's file is created at its
// first line, replacing any old file; a file that cannot be created silences that channel for the rest of the run.
// Lines are kept in a buffer and written out once it holds more than 3,900 characters, on request, or at once for
// the channels written line by line. One lock serialises every channel; any thread may write.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace core {

// Channel numbers, with the file name each writes to.
inline constexpr uint8_t LogUsedFiles = 1;    // "UsedFiles.txt": the pack system
inline constexpr uint8_t LogDX = 2;           // "DX.txt": display set-up
inline constexpr uint8_t LogTickStats = 3;    // "TickStats.txt": never writes
inline constexpr uint8_t LogEngine = 4;       // "Engine.txt": the engine's dirty-rectangle lists
inline constexpr uint8_t LogMulti = 5;        // "Multi.txt": never writes
inline constexpr uint8_t LogMulti1 = 6;       // "Multi1.txt": never writes
inline constexpr uint8_t LogMulti2 = 7;       // "Multi2.txt" + player number: game flow, command interpreter
inline constexpr uint8_t LogMicro = 8;        // "Micro.txt": never writes
inline constexpr uint8_t LogPrMem = 9;        // "prmem.txt": object logs
inline constexpr uint8_t LogBreMem = 10;      // "bre_mem.txt": the memory tracker's dump
inline constexpr uint8_t LogZorl = 11;        // "zorl.txt" in C:\ + player number: script built-ins, sync trace
inline constexpr uint8_t LogTimes = 12;       // "times.txt": timing meters
inline constexpr uint8_t LogGrError = 13;     // "grerror.txt": picture loading and object drawing
inline constexpr uint8_t LogYrSelPaint = 14;  // "yrsel_paint.txt"
inline constexpr uint8_t LogQuelo = 15;       // "quelo.txt"
inline constexpr uint8_t LogCrash = 16;       // "Crash.txt": the exception report of the main procedure
inline constexpr int LogChannelCount = 16;

// A buffer is written out once it holds more than this many characters.
inline constexpr size_t LogBufferLimit = 3900;

// The exit code of FatalError; no other exit of the program uses it.
inline constexpr int FatalErrorExitCode = 3;

// The local player's number, set by the multiplayer lobby when it sets up a game; 0 until then. Channels 7 and 11
// read it when their file is created: their name gains "_" + number + "_.txt".
extern std::atomic<int32_t> LogPlayerNumber;

// Start-up step: reads the computer name and the program folder and forms the channels' file names. No file is
// created yet. The second form takes the computer name as given (tests). A line written before this step forms the
// names itself.
void InitLogChannels();
void InitLogChannels(std::string_view computerName);

// The debug-log switch: off at start, turned on by the LOG command-line parameter and by the pack builder when it
// stores a sound uncoded. Nothing turns it off (but ResetLogChannels).
void SwitchOnDebugLog();
bool DebugLogSwitch();

// Appends one line (text + CR LF) to a channel. Channels 3, 5, 6 and 8 never write; channels 11 and 16 always do;
// the others only with the debug-log switch. `flushNow` writes the buffer out after this line. Never raises; a
// channel number outside 1..16 is ignored.
void WriteLog(uint8_t channel, std::string_view text, bool flushNow = false) noexcept;

// Every channel with buffered lines gains one empty line and is written out. Called when the program ends.
void FlushAllLogs() noexcept;

// Shutdown step: FlushAllLogs. The files stay open until the process ends.
void ShutdownLogChannels() noexcept;

// One line to channel 2: for code 0 the text and " OK."; for code 0xFFFFFFFF (-1) the text alone; else the text
// directly followed by the code as 8 upper-case hexadecimal digits, a blank, and (code - 0x88760000) in decimal as a
// signed 32-bit number (the error's number within the display facility: 0x8876017C gives 380).
void LogDXResult(uint32_t code, std::string_view text) noexcept;

// With `show` set, shows "WARNING: " + text in a box captioned "Warning" with an OK button. Returns `show`. Writes
// nothing to the logs.
bool ShowWarning(bool show, std::string_view text);

// For damage the program cannot work around: writes every channel's buffered lines out (without the empty line
// FlushAllLogs adds), then "Fatal error: " + text as a line of the crash channel, shows the text through the
// fatal-exit hook and ends the process with FatalErrorExitCode.
// Takes the log lock only to write the buffers, and gives up on them rather than wait for a stuck writer.
[[noreturn]] void FatalError(std::string_view text);

// Tests: closes every channel file and drops the buffers, turns the debug-log switch off, sets the player number
// back to 0 and forgets the file names (the next InitLogChannels or line forms them again).
void ResetLogChannels();

}  // namespace core
