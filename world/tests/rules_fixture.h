// A game pack made of named texts for the rules tests: the loader reads them through the game pack's entry reader.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/keyword_reader.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "platform/text.h"
#include "world/rules_display_names.h"
#include "world/rules_loader.h"

namespace world::testing {

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameRules();
        core::ResetTextSources();
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            auto it = files_.find(std::string(name));
            if (it == files_.end()) return std::nullopt;
            return it->second;
        });
    }
    void TearDown() override {
        ResetGameRules();
        core::ResetTextSources();
        core::ResetTextTable();
    }

    // An 8-bit file of the pack.
    void Put(const std::string& name, const std::string& text) { files_[name] = {text.begin(), text.end()}; }
    void Remove(const std::string& name) { files_.erase(name); }
    // A UTF-16 file of the game-initialisation folder, written from UTF-8 after a byte-order mark.
    void PutList(const std::string& stem, const std::string& utf8) {
        std::vector<uint8_t> bytes{0xFF, 0xFE};
        for (char16_t c : platform::Utf8ToUtf16(utf8)) {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        files_["data\\gameinit\\" + stem + ".wri"] = bytes;
    }
    // Every file LoadGameRules opens, empty.
    void PutEmptyRules() {
        for (const std::string& name : RulesFileNames()) Put(name, "");
        for (const char* stem :
             {"Exclamations", "TechNames", "BuildNames", "PeopleNames", "BonusNames", "VehicleNames"})
            PutList(stem, "");
    }

    // Reads one rules text.
    static void Load(const std::string& text) { LoadRulesText({text.begin(), text.end()}); }

    // The message of the EReadException the call raises, or a note that it raised none.
    static std::string ReadError(const std::function<void()>& call) {
        try {
            call();
        } catch (const core::EReadException& e) {
            return e.what();
        }
        return "no EReadException";
    }
    static std::string LoadError(const std::string& text) {
        return ReadError([&] { Load(text); });
    }

    std::map<std::string, std::vector<uint8_t>> files_;
};

}  // namespace world::testing
