/*
 * Saves and restores the player's interface and hands the group tasks over to the AI code. Objects
 * are stored by number, and when the section is read those numbers are only registered with the
 * load context. The selected unit is filled in once the references are resolved, and the unit
 * groups are put together after that by queued callbacks. The view origin is scaled by the file's
 * edition, so the main definitions, which set that flag, must be read first.
 */
#include "gameflow/interface_sections.h"

#include <string>
#include <vector>

#include "ai/task_persistence.h"
#include "engine/exclamation_switches.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_records.h"

namespace flow {
namespace {

// Marks the layout of the values after it; changing those without changing this number would let
// older files be misread.
constexpr int32_t ExclamationLayout = 2;

// Reads the group number, the member count, the flag and then the member numbers, but sets nothing
// yet, because the objects may not be known at this point.
void ReadUnitGroup(GsLoadContext& c) {
    GsReader& r = c.reader;
    const int32_t group = GsCheckNumber(r, r.ReadInt(), 0, UnitGroupCount - 1, kw::NUMBERED_GROUP);
    const int32_t count = r.ReadCount(kw::NUMBERED_GROUP, 1);
    const bool flag = r.ReadBool();
    // All groups share heldRefs, so each remembers its own range: if it starts empty, groups of 3
    // and 2 members use slots 0 to 2 and 3 to 4.
    const size_t first = c.heldRefs.size();
    // The address of the new slot is handed over to be filled later, so heldRefs must not move its
    // elements as it grows.
    for (int32_t i = 0; i < count; ++i) c.refs.Add(r.ReadInt(), &c.heldRefs.emplace_back());
    // Runs after this function has returned, so the locals are captured by value; the context is
    // captured by reference and must outlive the queue.
    c.afterRefs.push_back([&c, group, flag, first, count] {
        UnitGroupState state;
        state.flag = flag;
        for (size_t i = first; i < first + static_cast<size_t>(count); ++i) {
            if (c.heldRefs[i]) state.members.push_back(c.heldRefs[i]);
        }
        CurrentInterfaceStateHooks().SetUnitGroup(group, state);
    });
}

}  // namespace

void WriteUserInterface(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::USER_INTERFACE);
    w.Indent();
    if (const world::tmapobject* selected = world::MainSelectedObject.get()) {
        w.WriteKeyword(kw::ACTIVE_UNIT);
        w.WriteInt(selected->id);
        w.NewLine();
    }
    InterfaceStateHooks& ui = CurrentInterfaceStateHooks();
    for (int32_t group = 0; group < UnitGroupCount; ++group) {
        const UnitGroupState state = ui.UnitGroup(group);
        // Collected before anything is written, because the count comes first and must match:
        // three references of which one is empty give a count of 2.
        std::vector<int32_t> members;
        for (const world::ObjectRef& member : state.members) {
            if (const world::tmapobject* object = member.get()) members.push_back(object->id);
        }
        if (members.empty()) continue;
        w.WriteKeyword(kw::NUMBERED_GROUP);
        w.WriteInt(group);
        w.WriteInt(static_cast<int32_t>(members.size()));
        w.WriteBool(state.flag);
        for (int32_t number : members) w.WriteInt(number);
        w.NewLine();
    }
    w.WriteKeyword(kw::VIEW);
    w.WriteInt(world::ViewOrigin.x);
    w.WriteInt(world::ViewOrigin.y);
    w.WriteInt(world::ViewOrigin.width2);
    w.WriteInt(world::ViewOrigin.height2);
    w.WriteBool(world::AltViewFlag);
    w.NewLine();
    w.WriteKeyword(kw::KAVRA_FLAG);
    w.WriteInt(ExclamationLayout);
    w.WriteBool(engine::ExclamationsOff);
    w.WriteBool(engine::VideoExclamations);
    w.NewLine();
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_USER_INTERFACE);
}

void ReadUserInterface(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_USER_INTERFACE); k != kw::END_OF_USER_INTERFACE;
         k = GsNextItem(r, kw::END_OF_USER_INTERFACE)) {
        switch (k) {
            case kw::ACTIVE_UNIT: c.refs.Add(r.ReadInt(), &world::MainSelectedObject); break;
            case kw::NUMBERED_GROUP: ReadUnitGroup(c); break;
            case kw::VIEW: {
                int32_t x = r.ReadInt();
                int32_t y = r.ReadInt();
                // The second view size and the flag are dropped, but they must still be read to
                // reach the next item.
                r.ReadInt();
                r.ReadInt();
                r.ReadBool();
                world::ScaleStoredPixels(x, y, c.smallFile);
                world::ViewOrigin.x = x;
                world::ViewOrigin.y = y;
                break;
            }
            case kw::KAVRA_FLAG:
                // Checked before the switches are touched, so a refused layout leaves both as they
                // were.
                if (r.ReadInt() != ExclamationLayout) r.Fatal("Load error. (Excl.)");
                engine::ExclamationsOff = r.ReadBool();
                engine::VideoExclamations = r.ReadBool();
                break;
            default: r.UnexpectedKeyword(k);
        }
    }
}

void WriteGroupTasks(GsWriteContext& c) {
    ai::SaveMcCommands(c.writer);
}

void ReadGroupTasks(GsLoadContext& c) {
    ai::LoadMcCommands(c.reader);
}

}  // namespace flow
