// A test that starts and ends with the world as the start-up leaves it, with the pieces most world tests build on:
// a recording fake of the world hooks and portraits, a map grid drawn from a small text picture, objects put into
// their slots by one call, and the default rules of the build.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_streams.h"
#include "core/text_sources.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "world/map_grid.h"
#include "world/map_preparation.h"
#include "world/object_table.h"
#include "world/portraits.h"
#include "world/rules_loader.h"
#include "world/tests/recording_world_hooks.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace world::testing {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorldState(); }
    void TearDown() override {
        portraitsGuard_.reset();
        hooksGuard_.reset();
        ResetWorldState();
        if (rulesFiles_ != nullptr) core::ResetTextSources();
        if (seededStreams_) core::ResetRandomStreams();
    }

    // A recording fake installed as the world hooks and as the portraits until the test ends.
    RecordingWorldHooks& RecordHooks() {
        if (hooks_ == nullptr) {
            hooks_ = std::make_unique<RecordingWorldHooks>();
            hooksGuard_.emplace(CurrentWorldHooks, SetWorldHooks, hooks_.get());
            portraitsGuard_.emplace(CurrentPortraits, SetPortraits, hooks_.get());
        }
        return *hooks_;
    }

    // Makes the map grid from a picture: one line per hex row, one token per hex of the row from its first column
    // on, each token two digits, the hex's height level and its ground type ("31": level 3, ground 1). Every row has
    // as many tokens as the first. The terrain is prepared (node heights, slopes, shading); the relief draws from
    // random stream 3, seeded with 1 first.
    void MakeMap(std::initializer_list<std::string_view> rows) {
        std::vector<std::vector<std::string>> tokens;
        for (std::string_view row : rows) {
            std::istringstream in{std::string(row)};
            tokens.emplace_back();
            for (std::string token; in >> token;) tokens.back().push_back(token);
        }
        ASSERT_FALSE(tokens.empty());
        const int32_t w = static_cast<int32_t>(tokens[0].size());
        core::SeedRandomStreams(1);
        seededStreams_ = true;
        CreateMapGrid(w, static_cast<int32_t>(tokens.size()));
        for (int32_t y = 0; y < static_cast<int32_t>(tokens.size()); ++y) {
            ASSERT_EQ(static_cast<int32_t>(tokens[static_cast<size_t>(y)].size()), w) << "row " << y;
            for (int32_t i = 0; i < w; ++i) {
                const std::string& t = tokens[static_cast<size_t>(y)][static_cast<size_t>(i)];
                ASSERT_TRUE(t.size() == 2 && std::isdigit(static_cast<unsigned char>(t[0])) &&
                            std::isdigit(static_cast<unsigned char>(t[1])))
                    << "hex token \"" << t << "\" in row " << y;
                tmapcell& cell = MapCell(MapGrid->rowFirstColumn[static_cast<size_t>(y)] + i, y);
                cell.heightLevel = static_cast<uint8_t>(t[0] - '0');
                cell.ground = static_cast<uint8_t>(t[1] - '0');
            }
        }
        PrepareMapTerrain();
    }

    // A new object of kind T in slot `number` (0: the next free number) of the given side at hex (x, y), with 1000
    // lives; it is not placed on the map (the placement does that). Fails the test when the slot is taken.
    template <class T>
    static T* Put(int32_t number, int32_t side, int32_t x, int32_t y) {
        T* object = NewNumberedRecord<T>(number);
        EXPECT_NE(object, nullptr) << "slot " << number << " is taken";
        if (object == nullptr) return nullptr;
        object->side = static_cast<uint8_t>(side);
        object->x = x;
        object->y = y;
        object->lives = 1000;
        return object;
    }

    // Loads the default rules of the build's game-initialisation folder through the game pack's entry reader, as
    // the rules tests do.
    void LoadDefaultRules() {
        rulesFiles_ = std::make_shared<std::map<std::string, std::vector<uint8_t>>>();
        for (const auto& entry : std::filesystem::directory_iterator(TREV_GAMEINIT_DIR)) {
            if (!entry.is_regular_file()) continue;
            (*rulesFiles_)["data\\gameinit\\" + entry.path().filename().string()] =
                platform::ReadFileBytes(entry.path());
        }
        core::SetGamePakEntryReader([files = rulesFiles_](std::string_view name) -> core::EntryBytes {
            auto it = files->find(std::string(name));
            if (it == files->end()) return std::nullopt;
            return it->second;
        });
        LoadGameRules();
    }

private:
    std::unique_ptr<RecordingWorldHooks> hooks_;
    std::optional<platform::ScopedDevice<WorldHooks>> hooksGuard_;
    std::optional<platform::ScopedDevice<Portraits>> portraitsGuard_;
    std::shared_ptr<std::map<std::string, std::vector<uint8_t>>> rulesFiles_;
    bool seededStreams_ = false;
};

}  // namespace world::testing
