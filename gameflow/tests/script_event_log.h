// Handlers for a few script events that note what they receive: each handler hands the list [event, values...] to
// the built-in DebugLog, whose handler is replaced here by a recorder. The recorder notes the list as text and,
// when the first value names an object of the table, that object's dying counter as the handler sees it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "script/code_image.h"
#include "script/game_builtins.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "tests/fixtures/code_builder.h"
#include "world/object_table.h"

namespace flow::testing {

class ScriptEventLog {
public:
    // Loads an image with a handler for each of the events.
    explicit ScriptEventLog(std::initializer_list<int32_t> events) {
        zorl::ResetScriptRuntime();
        zorl::InstallScriptTables();
        zorl::SetBuiltinHandler(DebugLogId, Record);
        Lines().clear();
        fixtures::CodeBuilder b;
        zorl::CodeImage image;
        std::vector<std::pair<int32_t, int32_t>> entries;
        for (const int32_t event : events) {
            entries.emplace_back(event, b.Here());
            const int32_t k = zorl::EventNameTable[static_cast<size_t>(event) - 1].params;
            b.Int(event).Op(zorl::Op::PUSH);
            for (int32_t n = 1; n <= k; ++n) b.Local(zorl::Op::LD_VAR, 0, n).Op(zorl::Op::PUSH);
            b.Op(zorl::Op::EMPTY);
            for (int32_t n = 0; n <= k; ++n) b.Op(zorl::Op::LIST);
            b.Op(zorl::Op::PPUSH).CallTv(DebugLogId);
            b.Ppopn(k).Op(zorl::Op::END);
        }
        image.code = b.Finish();
        for (const auto& [event, entry] : entries) {
            image.handlers[static_cast<size_t>(event) - 1] = std::make_unique<zorl::ScriptBlock>();
            image.handlers[static_cast<size_t>(event) - 1]->entry = entry;
            image.handlers[static_cast<size_t>(event) - 1]->enabled = true;
        }
        zorl::InstallCodeImage(std::move(image));
        zorl::AllocScriptVariables();
        zorl::ScriptsLoaded = true;
    }
    ~ScriptEventLog() {
        zorl::ResetBuiltinHandlers();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
    }
    ScriptEventLog(const ScriptEventLog&) = delete;
    ScriptEventLog& operator=(const ScriptEventLog&) = delete;

    // "[event,values...]", and " dying d" when the first value is an object of the table.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static constexpr int32_t DebugLogId = 359;

    static void Record(zorl::tvar&, zorl::BuiltinArgs& args) {
        zorl::tvar& list = args.Value(0);
        std::string line = zorl::var_to_string(list);
        if (list.kind == zorl::VarKind::List && list.first != nullptr && list.first->next != nullptr) {
            if (const world::tmapobject* o = world::ObjectAt(zorl::var_to_int(list.first->next->value)))
                line += " dying " + std::to_string(o->dying);
        }
        Lines().push_back(line);
    }
};

}  // namespace flow::testing
