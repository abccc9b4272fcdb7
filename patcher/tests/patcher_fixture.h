// The patcher's tests: a program folder holding the packs and the patch's sources, the configuration file written
// for each run, the boxes of the run recorded (and answered), and the packs read back by the game's pack reader.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/pakformat/pack_format.h"
#include "platform/dialogs.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/saved_environment.h"

namespace patcher_tests {

struct Box {
    std::string text, caption;
    platform::BoxButtons buttons;
};

class PatcherTest : public fixtures::PakTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A pack file of the program folder ("Data1.TVP"); its path.
    std::filesystem::path WritePackFile(const std::string& name, const std::vector<uint8_t>& file);
    // A source of the patch, relative to the program folder (the patcher's folder), with a fixed DOS time.
    void WriteSource(const std::string& relative, const std::vector<uint8_t>& bytes,
                     uint32_t dosTime = fixtures::TimeA);
    // Runs the patcher on a configuration file of this text; the exit code. `beforeRun` is called once the file is
    // written (to plan failures of the run's own file operations).
    int Run(const std::string& configuration, const std::function<void()>& beforeRun = {});
    std::vector<uint8_t> FileBytes(const std::string& name) const;
    // The directory of a pack file of the program folder.
    core::PackDirectory Directory(const std::string& name) const;
    // The bytes of an entry as the game's pack reader gives them (none when it is missing); the pack file is
    // "<pack>.TVP".
    std::optional<std::vector<uint8_t>> GameRead(const std::string& pack, const std::string& entry) const;

    // The texts of the boxes of the runs so far.
    std::vector<std::string> BoxTexts() const;

    std::vector<Box> boxes;
    std::deque<platform::BoxAnswer> answers;  // given in turn; when none is left, the box's headless choice
    fixtures::SavedEnvironment environment{"TREV_HEADLESS"};

private:
    std::optional<platform::MessageBoxHook> previousHook_;
};

}  // namespace patcher_tests
