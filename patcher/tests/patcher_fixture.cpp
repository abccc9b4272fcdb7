/*
 * Runs the patcher inside the test process on files under tree.Root(), then reads the packs back
 * either by parsing their directory or through the game's TPak. SetUp installs a message box hook
 * that records each box in boxes and takes its reply from answers, so a test fills answers before
 * Run and checks boxes after it. Neither is emptied between runs, so a test with several runs
 * clears boxes itself.
 */
#include "patcher/tests/patcher_fixture.h"

#include "core/pak.h"
#include "patcher/run_update.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace patcher_tests {

namespace fs = std::filesystem;

void PatcherTest::SetUp() {
    fixtures::PakTest::SetUp();
    fixtures::SavedEnvironment::Set("TREV_HEADLESS", "1");
    // The lambda holds this, so the hook must not outlive the fixture; TearDown puts the previous
    // one back.
    previousHook_ = platform::SetMessageBoxHook(
        [this](const std::string& text, const std::string& caption, platform::BoxButtons buttons) {
            boxes.push_back({text, caption, buttons});
            if (answers.empty()) return platform::HeadlessMessageBox(text, caption, buttons);
            platform::BoxAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
}

void PatcherTest::TearDown() {
    // Empty when SetUp ended before the hook was set; there is then nothing to put back.
    if (previousHook_) platform::SetMessageBoxHook(*previousHook_);
    fixtures::PakTest::TearDown();
}

fs::path PatcherTest::WritePackFile(const std::string& name, const std::vector<uint8_t>& file) {
    WritePack(name, file);
    return tree.Root() / name;
}

void PatcherTest::WriteSource(const std::string& relative, const std::vector<uint8_t>& bytes, uint32_t dosTime) {
    fs::path path = tree.Root() / relative;
    fs::create_directories(path.parent_path());
    platform::WriteFileAtomic(path, bytes);
    // Set after the write, which would give the file a new time.
    platform::SetFileDosTime(path, dosTime);
}

int PatcherTest::Run(const std::string& configuration, const std::function<void()>& beforeRun) {
    fs::path config = tree.Root() / "patch.cfg";
    platform::WriteFileAtomic(config, std::vector<uint8_t>(configuration.begin(), configuration.end()));
    if (beforeRun) beforeRun();
    return patcher::RunUpdate({"tvupdate", config.string()});
}

std::vector<uint8_t> PatcherTest::FileBytes(const std::string& name) const {
    return platform::ReadFileBytes(tree.Root() / name);
}

core::PackDirectory PatcherTest::Directory(const std::string& name) const {
    return core::ParsePackDirectory(FileBytes(name), name);
}

std::optional<std::vector<uint8_t>> PatcherTest::GameRead(const std::string& pack, const std::string& entry) const {
    core::TPak pak("GamePak", "", "|" + (tree.Root() / pack).string());
    core::PackEntry record;
    return pak.ReadFileEntry(entry, record);
}

std::vector<std::string> PatcherTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes) texts.push_back(box.text);
    return texts;
}

}  // namespace patcher_tests
