// The default exclamations against the default sound pack: every file name the default rules can give, in the
// folder of the speakers who have that voice, is in "Data2"; every human voice says every exclamation the events
// name; and the written and shown exclamations have their texts, which no other file name has.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/random_streams.h"
#include "sounds/exclamations.h"
#include "sounds/tests/sounds_fixture.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"

namespace engine {
namespace {

// The exclamations the events give.
constexpr int32_t LastSaid = 53;
// The tries per exclamation and voice: enough that every variant of each comes up (the rarest, 17 in 100, misses
// 200 tries with a chance below 1 in 10^16), and the same on every run from the fixed seed.
constexpr int32_t Tries = 200;

// The nations whose speakers have a voice, as new humans get them: 1 to 6 nations 1 and 2, 11 to 16 nation 3, and
// 255 the apemen, of nature.
std::vector<int32_t> NationsOfVoice(int32_t voice) {
    if (voice >= 1 && voice <= 6) return {1, 2};
    if (voice >= 11 && voice <= 16) return {3};
    if (voice == 255) return {0};
    return {};
}

class DefaultExclamationsTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        LoadDefaultRules();
        const std::string pack = TREV_SOUND_PACK;
        pak = std::make_unique<core::TPak>("sound", "", "|" + pack.substr(0, pack.size() - 4));
        core::SeedMachineLocalRandom(179);
    }
    void TearDown() override {
        pak.reset();
        core::ResetRandomStreams();
        GameSoundsTest::TearDown();
    }

    std::unique_ptr<core::TPak> pak;
};

TEST_F(DefaultExclamationsTest, EveryFileTheRulesCanGiveIsInThePack) {
    ASSERT_GE(world::ExclamationCount, LastSaid);
    std::set<int32_t> voices;
    for (int32_t i = 1; i <= world::VoiceCount; ++i) voices.insert(world::VoiceItems[static_cast<size_t>(i)].number);
    ASSERT_FALSE(voices.empty());

    std::set<std::string> missing, silent, named, untexted;
    for (int32_t number = 1; number <= LastSaid; ++number) {
        for (int32_t voice : voices) {
            const std::vector<int32_t> nations = NationsOfVoice(voice);
            EXPECT_FALSE(nations.empty()) << "voice " << voice << " of no speakers";
            bool any = false;
            for (int32_t t = 0; t < Tries; ++t) {
                const ExclamationFile file = ExclamationFileName(number, voice);
                if (file.name.empty()) continue;
                any = true;
                named.insert(file.name);
                for (int32_t nation : nations) {
                    const std::string path = "Dialogs\\" + std::string(ExclamationFolder(nation)) + file.name + ".wav";
                    if (!pak->Vfs().FileExists(path)) missing.insert(path);
                }
                const world::ExclamationRecord& said = world::Exclamations[static_cast<size_t>(file.number)];
                if ((said.log || said.display) &&
                    world::FindExclamationText(std::string(ExclamationTextPrefix) + file.name) == nullptr)
                    untexted.insert(file.name);
            }
            // Every human voice says every exclamation; the apemen only some.
            if (!any && voice != 255) silent.insert(std::to_string(number) + " in voice " + std::to_string(voice));
        }
    }
    auto lines = [](const std::set<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += n + "\n";
        return text;
    };
    EXPECT_EQ(lines(missing), "");
    EXPECT_EQ(lines(silent), "");
    EXPECT_EQ(lines(untexted), "");
    // No text waits for a file name the rules never give.
    std::set<std::string> stray;
    for (const world::ExclamationTextEntry& e : world::ExclamationTexts)
        if (e.key.rfind(ExclamationTextPrefix, 0) != 0 || !named.count(e.key.substr(ExclamationTextPrefix.size())))
            stray.insert(e.key);
    EXPECT_EQ(lines(stray), "");
}

}  // namespace
}  // namespace engine
