// The default game pack against the asset tables: every set the mission and the objects of the default rules load is
// there, in both editions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/pak.h"
#include "core/text_sources.h"
#include "engine/assets/every_object_sprite.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/pic_set.h"
#include "platform/scoped_hook.h"
#include "world/rules_loader.h"

namespace engine {
namespace {

class DefaultPackAssetsTest : public ::testing::TestWithParam<core::EditionKind> {
protected:
    void SetUp() override {
        const std::string pack = TREV_GAME_PACK;
        pak = std::make_unique<core::TPak>("game", "", "|" + pack.substr(0, pack.size() - 4));
        core::SetGamePakEntryReader([this](std::string_view name) { return pak->ReadFileBuffer(name); });
        edition.emplace(GetParam());
        world::LoadGameRules();
        ResetColorProfiles();
        ResetPicSetUnit();
        StartAssetTables();
    }
    void TearDown() override {
        FreeAssetTables();
        ResetColorProfiles();
        core::ResetTextSources();
        edition.reset();
        pak.reset();
    }

    // The names looked up while `load` runs that the pack lacks (frame tables are not asked for by default).
    template <class Fn>
    std::vector<std::string> MissingWhile(Fn&& load) {
        std::set<std::string> asked;
        {
            platform::ScopedHook hook(core::SetPakLookupHook, [&asked](std::string_view name) { asked.emplace(name); });
            load();
        }
        std::vector<std::string> missing;
        for (const std::string& name : asked)
            if (!pak->ReadFileBuffer(name)) missing.push_back(name);
        return missing;
    }

    static void ExpectLoaded(const std::string& name, const AssetSlot& slot) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(slot.set);
        EXPECT_TRUE(slot.set->Loaded());
        if (slot.shadow) {
            EXPECT_TRUE(slot.shadow->Loaded());
        }
    }

    std::unique_ptr<core::TPak> pak;
    std::optional<core::ScopedEdition> edition;
};

TEST_P(DefaultPackAssetsTest, GameGraphicsLeaveNoSetUnloaded) {
    EXPECT_EQ(MissingWhile([] { LoadGameGraphics(); }), std::vector<std::string>{});
    const GeneralAssets& tables = GeneralAssetTables();
    EXPECT_EQ(tables.timeLapserCount, MaxSeriesFiles);
    EXPECT_EQ(tables.sibcontCount, MaxSeriesFiles);
    EXPECT_FALSE(tables.byName.empty());
    for (const auto& [name, slot] : tables.byName) ExpectLoaded(name, slot);
}

TEST_P(DefaultPackAssetsTest, EveryObjectOfTheRulesLoadsAllItsSets) {
    // A body set of the wrong size would raise the frame-count check here.
    EXPECT_EQ(MissingWhile([] { LoadEveryObjectSprite(); }), std::vector<std::string>{});
    for (const auto& [name, slot] : ObjectSpriteTable()) ExpectLoaded(name, slot);

    // Body sets hold 6 frames per animation, shadows as many; every frame's hot-spot block is its offsets, then the
    // head, aim and flash points, none of them (0, 0, 0).
    int bodies = 0;
    ForEachHumanBodySet([&](const std::string& name, int32_t frames) {
        SCOPED_TRACE(name);
        const AssetSlot* slot = ObjectSprite(name);
        ASSERT_TRUE(slot);
        ASSERT_TRUE(slot->shadow);
        EXPECT_EQ(slot->set->MaxFrame(), frames);
        EXPECT_EQ(slot->shadow->MaxFrame(), frames);
        const TPic& frame = slot->set->GetFrame(frames);
        ASSERT_GE(frame.hotSpots.size(), 4u);
        EXPECT_EQ(int16_t(frame.hotSpots[0] | frame.hotSpots[1] << 8), frame.offsetX);
        EXPECT_EQ(int16_t(frame.hotSpots[2] | frame.hotSpots[3] << 8), frame.offsetY);
        ASSERT_GE(frame.hotSpots.size(), 22u);
        for (size_t point = 0; point < 3; ++point) {
            bool zero = true;
            for (size_t i = 4 + 6 * point; i < 10 + 6 * point; ++i) zero = zero && frame.hotSpots[i] == 0;
            EXPECT_FALSE(zero) << "point " << point;
        }
        ++bodies;
    });
    EXPECT_GT(bodies, 0);
}

// The palettes of the sets: each of the seven recolourable slots a ramp from dark to bright, no two of its entries
// one colour (a drawn colour must find its own entry), the side-colour slot a grey ramp.
TEST_P(DefaultPackAssetsTest, PalettesHoldARampInEverySlot) {
    ASSERT_NO_THROW(LoadEveryObjectSprite());
    int palettes = 0;
    for (const auto& [name, slot] : ObjectSpriteTable()) {
        if (!slot.palette) continue;
        const std::optional<std::vector<uint8_t>> bytes = pak->ReadFileBuffer(name + ".p16");
        ASSERT_TRUE(bytes) << name;
        ASSERT_GE(bytes->size(), 2u * 169);
        auto word = [&](size_t i) { return uint16_t((*bytes)[2 * i] | (*bytes)[2 * i + 1] << 8); };
        // Brightness in 5-bit steps of each channel.
        auto light = [&](size_t i) {
            const uint16_t w = word(i);
            return (w >> 11) + ((w >> 5) & 63) / 2 + (w & 31);
        };
        std::set<uint16_t> words;
        for (size_t slotStart = 1; slotStart <= 145; slotStart += 24) {
            EXPECT_GT(light(slotStart + 23), light(slotStart) + 20) << name << " slot at " << slotStart;
            for (size_t step = 0; step < 24; ++step) {
                const size_t entry = slotStart + step;
                EXPECT_TRUE(words.insert(word(entry)).second) << name << " entry " << entry;
                // A colour moved off a word another entry holds may stand a step below the one before it.
                if (step > 0) {
                    EXPECT_GE(light(entry) + 2, light(entry - 1)) << name << " entry " << entry;
                }
                if (slotStart == 1) {
                    const uint16_t w = word(entry);
                    EXPECT_LE(std::abs(int((w >> 11)) - int(w & 31)), 1) << name << " entry " << entry;
                }
            }
        }
        if (++palettes == 3) break;
    }
    EXPECT_EQ(palettes, 3);
}

INSTANTIATE_TEST_SUITE_P(Editions, DefaultPackAssetsTest,
                         ::testing::Values(core::EditionKind::Small, core::EditionKind::Full),
                         [](const ::testing::TestParamInfo<core::EditionKind>& info) {
                             return info.param == core::EditionKind::Small ? std::string("Small") : std::string("Full");
                         });

}  // namespace
}  // namespace engine
