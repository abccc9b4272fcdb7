#include "script/builtins_interface.h"

#include "script/game_builtins.h"
#include "script/runtime_error.h"

namespace zorl {

namespace {

void AppendDebugLogScalar(std::string& out, const tvar& v) {
    switch (v.kind) {
        case VarKind::Empty: out += "---"; break;
        case VarKind::Integer: out += std::to_string(v.word); break;
        case VarKind::Real: out += RealToText(v.real); break;
        case VarKind::String:
            out += '"';
            out.append(v.str->bytes != nullptr ? v.str->bytes : "", static_cast<size_t>(v.str->length));
            out += '"';
            break;
        case VarKind::Reference:
            out += ReferenceScopeWord(v.scope);
            out += ' ';
            out += std::to_string(v.word);
            break;
        default: out += "???"; break;
    }
}

}  // namespace

std::string DebugLogText(const tvar& v) {
    std::string out;
    AppendValueText(out, v, AppendDebugLogScalar);
    return out;
}

void BuiltinDebugLog(tvar&, BuiltinArgs& args) {
    WriteScriptLogLine(DebugLogText(args.Value(0)));
}

void BuiltinDebugLogAll(tvar&, BuiltinArgs&) {}

void InstallInterfaceBuiltins() {
    SetBuiltinHandler(DebugLogBuiltinId, BuiltinDebugLog);
    SetBuiltinHandler(DebugLogAllBuiltinId, BuiltinDebugLogAll);
}

}  // namespace zorl
