/*
 * Turns a base plan into running jobs and works them with the task's members. The plan lies in the
 * slot, sites in its jobs and technologies in its bytes, while the running jobs lie in McBaseState
 * and are made from the plan only when none are left. Each tick a Step visits every running job,
 * compares the map and the side's technologies with what is wanted, fills open worker places and
 * gives orders. Progress is read from the world at each tick. A finished or hopeless job is
 * dropped, and the task ends when nothing can be made and it is not told to continue.
 */
#include "ai/base_task.h"

#include <algorithm>

#include "ai/registry_task.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "script/script_events.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"

namespace ai {

namespace kw = flow::kw;

namespace {

// MakeJobs and Build use the same limit, so a building damaged after it was finished gets a new
// job, which repairs it.
constexpr int32_t FullLives = 1000;
constexpr int32_t FirstLabKind = 6;     // b_lab
constexpr int32_t LastLabBuilding = 8;  // the kinds a standing lab has
constexpr int32_t LastLabKind = 15;     // the lab specialisations end here
// From here to LastLabKind a kind is looked for among a standing lab's two parts, not as the kind
// of the building itself.
constexpr int32_t FirstSpecialisation = 9;
constexpr int32_t UnpoweredLabKind = 9;  // a technology of this lab kind needs no power
constexpr int32_t CraneA = 13;
constexpr int32_t CraneB = 52;
constexpr int32_t ApemanEngineer = 16;
constexpr int32_t ScientistPlaces = 3;
constexpr int32_t RepairPlaces = 2;

// While a site of one of these kinds holds no building, MakeJobs starts nothing that comes after
// it in the plan.
bool IsFirstBuildingKind(int32_t kind) {
    return kind == world::BuildingKind::Depot || kind == world::BuildingKind::Warehouse || kind == 35;
}

bool IsLabKind(int32_t kind) {
    return kind >= FirstLabKind && kind <= LastLabKind;
}

int32_t KindOfBuilding(const world::tbuilding& b) {
    return world::BuildingKindOf(b.buildingType);
}

const world::tdefbuilding* DefOf(int32_t type) {
    // Type 0 and numbers past the table give null, which ends the walk in LaidType and keeps Build
    // from reading an upgrade that does not exist.
    if (type < 1 || type > world::MaxBuilding) return nullptr;
    return &world::DefBuildings.building[static_cast<size_t>(type)];
}

// Whether one of the lab's two specialisations is the kind.
bool LabHasPart(const world::tbuilding& b, int32_t kind) {
    return world::BuildingKindOf(b.labPartA) == kind || world::BuildingKindOf(b.labPartB) == kind;
}

bool IsCrane(const world::tmapobject& o) {
    const world::tvehicle* v = world::As<world::tvehicle>(&o);
    return v != nullptr && (v->weapon == CraneA || v->weapon == CraneB);
}

bool IsBuilder(const world::tmapobject& o) {
    const world::tclovek* h = world::As<world::tclovek>(&o);
    return (h != nullptr && h->humanClass == world::HumanClass::Engineer) || IsCrane(o);
}

// Wider than IsBuilder: these units may help on a site under construction, while laying a site
// down and repairing take a builder.
bool IsHelper(const world::tmapobject& o) {
    if (const world::tclovek* h = world::As<world::tclovek>(&o)) {
        const int32_t type = world::ClassTypeOfClass(h->humanClass);
        return (type >= world::ClassType::Soldier && type <= world::ClassType::Scientist) ||
               h->humanClass == ApemanEngineer;
    }
    return IsCrane(o);
}

bool IsScientist(const world::tmapobject& o) {
    const world::tclovek* h = world::As<world::tclovek>(&o);
    return h != nullptr && h->humanClass == world::HumanClass::Scientist;
}

// A number outside the table counts as not researched and, in Enabled, as not enabled. Research
// therefore drops such a job, and MakeJobs does not create one.
bool Researched(int32_t tech, int32_t side) {
    return tech >= 1 && tech <= world::TechnologyCount && world::SideTechState[tech][side].researched != 0;
}

bool Enabled(int32_t tech, int32_t side) {
    return tech >= 1 && tech <= world::TechnologyCount && world::SideTechState[tech][side].enabled != 0;
}

// A worker place whose unit fails this test counts as open, and the job may put another member
// there.
bool CanAct(int32_t unit) {
    return world::IsOperational(McObjectOfUnit(unit));
}

// Made for one tick on the stack. It refers to the slot and its state, so it must not outlive
// them, and the state must not be replaced while it is in use.
class Step {
public:
    Step(McTaskSlot& s, McBaseState& state, int32_t side) : s_(s), state_(state), side_(side) {}

    // The first member of the role that no running job lists, or null.
    template <class Role>
    world::tmapobject* FirstFree(Role role) const {
        // Goes through the members in list order, so the choice is the same for the same state.
        for (int32_t p = 0; p < s_.memberCount; ++p) {
            const int32_t unit = (*s_.members)[static_cast<size_t>(p)];
            world::tmapobject* o = McObjectOfUnit(unit);
            if (o != nullptr && role(*o) && !Busy(unit)) return o;
        }
        return nullptr;
    }
    // Looks only at the worker places of the running jobs. A caller of FirstFree must therefore
    // write the unit into its job at once, or the next call hands out the same unit again.
    bool Busy(int32_t unit) const {
        for (const McBaseJob& job : state_.jobs) {
            if (std::find(job.workers.begin(), job.workers.end(), unit) != job.workers.end()) return true;
        }
        return false;
    }

    // Must run only with an empty job list, because it does not check whether a job for the same
    // entry is already running.
    void MakeJobs() {
        for (const McJob& job : s_.jobs) {
            const int32_t kind = job[0];
            const int32_t x = job[1];
            const int32_t y = job[2];
            // Comes before the occupant is looked up, as a plan may name a hex outside the map.
            if (!world::IsHexOnMap(x, y)) continue;
            const world::tbuilding* b = world::As<world::tbuilding>(world::OccupantAt(x, y));
            // A site none of the builders can lay (their nation has no type of the kind) is no job: made again on
            // every tick and dropped by the work, it would keep the task from ever ending and hold its builders.
            if (b == nullptr && !SomeBuilderCanLay(kind)) continue;
            // An empty site or a damaged building needs work whatever its kind; the kinds are
            // compared only for a building at full lives.
            bool runs = b == nullptr || b->lives < FullLives;
            if (b != nullptr && !runs) {
                const int32_t has = KindOfBuilding(*b);
                // A wanted specialisation counts as present when a standing lab has it as a part:
                // for kind 12, a lab of kind 7 whose second part is 12 needs no job.
                const bool labCounts = has >= FirstLabKind && has <= LastLabBuilding && LabHasPart(*b, kind);
                runs = has != kind && !labCounts;
            }
            if (runs) {
                McBaseJob running;
                running.kind = McBaseJob::Build;
                running.buildingOrLab = kind;
                running.columnOrTech = x;
                running.row = y;
                running.direction = job[3];
                state_.jobs.push_back(running);
            }
            // Returns before the technologies too, so with an empty depot site neither later sites
            // nor research begin until the running jobs are through and the plan is read again.
            if (IsFirstBuildingKind(kind) && b == nullptr) return;
        }
        for (const uint8_t tech : s_.bytes) {
            if (!Enabled(tech, side_) || Researched(tech, side_)) continue;
            McBaseJob running;
            running.kind = McBaseJob::Research;
            // The lab is left open here; Research picks one when it first works the job.
            running.columnOrTech = tech;
            state_.jobs.push_back(running);
        }
    }

    // Whether the job is done.
    bool Work(McBaseJob& job) { return job.kind == McBaseJob::Build ? Build(job) : Research(job); }

private:
    // Whether a builder among the members lays a type for the kind; true too while the task has no builder, whose
    // jobs wait for one.
    bool SomeBuilderCanLay(int32_t kind) const {
        // Tells a group without builders apart from one whose builders cannot lay the kind: only
        // the second makes the site hopeless.
        bool anyBuilder = false;
        for (int32_t p = 0; p < s_.memberCount; ++p) {
            const world::tmapobject* o = McObjectOfUnit((*s_.members)[static_cast<size_t>(p)]);
            if (o == nullptr || !IsBuilder(*o)) continue;
            if (LaidType(kind, o->nation) > 0) return true;
            anyBuilder = true;
        }
        return !anyBuilder;
    }

    // The type a builder lays down for the job's kind: the bottom of the kind's upgrade chain for its nation.
    static int32_t LaidType(int32_t kind, int32_t nation) {
        // All lab kinds from 6 to 15 start as the basic lab of kind 6; upgrades and
        // specialisations follow once it stands.
        int32_t type = world::FindBuildingTypeOfNation(IsLabKind(kind) ? FirstLabKind : kind, nation);
        // The bound ends the walk even if the building table's upgrades form a ring.
        for (int32_t guard = 0; guard <= world::MaxBuilding; ++guard) {
            const world::tdefbuilding* def = DefOf(type);
            if (def == nullptr || def->upgradedFrom < 0) break;
            const int32_t lower = world::FindBuildingTypeOfNation(def->upgradedFrom, nation);
            // Stops at the current type when the nation has no lower one or the table points back
            // to the same type.
            if (lower <= 0 || lower == type) break;
            type = lower;
        }
        return type;
    }

    // Returns true when the job can go, finished or hopeless, and false to be called again next
    // tick. The stages follow the state of the site: lay it down, help construction, repair,
    // upgrade, add a lab part. Each tick starts from the top, so a building damaged midway falls
    // back to repair by itself.
    bool Build(McBaseJob& job) {
        const int32_t kind = job.buildingOrLab;
        const int32_t x = job.columnOrTech;
        const int32_t y = job.row;
        if (!world::IsHexOnMap(x, y)) return true;  // a job read from a saved game may name any hex
        world::tmapobject* occupant = world::OccupantAt(x, y);
        world::tbuilding* b = world::As<world::tbuilding>(occupant);
        // A unit of the own side standing on the hex does not block the site. Another side's unit
        // does, and the job is dropped further down.
        if (occupant == nullptr || (b == nullptr && occupant->side == side_)) {
            // The chosen builder still has its order while it is on the way. If it has none and
            // the site is still empty, the job ends, and MakeJobs can make it anew later.
            if (CanAct(job.workers[0])) return McObjectOfUnit(job.workers[0])->orders == nullptr;
            world::tmapobject* builder = FirstFree(IsBuilder);
            if (builder == nullptr) return false;
            // A kind the builder's nation has no type of (the Russians have no breastwork) cannot be built: an order
            // for type 0 fits no site and would hold the builder for good, so the job is dropped.
            const int32_t type = LaidType(kind, builder->nation);
            if (type <= 0) return true;
            // Written into the job before the order is given, so that Busy keeps this builder from
            // any other job.
            job.workers[0] = builder->id;
            world::OrderNode* order = world::SetOrder(*builder, false);
            order->letter = 'B';
            order->x = x;
            order->y = y;
            order->param1 = type;
            // A direction of -1 leaves the choice to the game tick, which gives the same result in
            // a repeated run: tick 100 gives 100 % 6 = 4.
            order->param2 = job.direction == -1 ? static_cast<int32_t>(world::CurrentTick % 6) : job.direction;
            return false;
        }
        if (b == nullptr) return true;
        const int32_t has = KindOfBuilding(*b);
        const world::tdefbuilding* def = DefOf(b->buildingType);
        // True only when the wanted kind is the very next step above the standing building.
        const bool upgrades = def != nullptr && def->upgradedTo == kind && has != kind;
        const bool matches =
            has == kind || upgrades || (IsLabKind(kind) && has >= FirstLabKind && has <= LastLabBuilding);
        // A building of an unrelated kind is left standing and the job is given up.
        if (!matches) return true;
        if (world::IsUnderConstruction(b)) {
            // Fills every open place, the builder's own included if that unit can no longer act.
            // Once no free helper is found the remaining places cannot be filled either, so the
            // loop stops.
            for (int16_t& worker : job.workers) {
                if (CanAct(worker)) continue;
                world::tmapobject* helper = FirstFree(IsHelper);
                if (helper == nullptr) break;
                worker = helper->id;
                GiveTargetOrder(*helper, 'h', *b);
            }
            return false;
        }
        if (b->lives < FullLives) {
            for (int32_t k = 0; k < McBaseWorkers; ++k) {
                int16_t& worker = job.workers[static_cast<size_t>(k)];
                // Repair uses two places; the others are emptied so that helpers left over from
                // the construction become free for other jobs.
                if (k >= RepairPlaces) {
                    worker = 0;
                    continue;
                }
                if (CanAct(worker)) continue;
                world::tmapobject* builder = FirstFree(IsBuilder);
                // Goes on instead of stopping, since the loop must still reach the later places to
                // empty them.
                if (builder == nullptr) continue;
                worker = builder->id;
                GiveTargetOrder(*builder, 'o', *b);
            }
            return false;
        }
        if (upgrades) {
            // The job stays until the building has changed its kind; a parameter of 0 asks for the
            // plain upgrade, where a lab part passes its kind.
            Upgrade(*b, 0);
            return false;
        }
        // For a wanted kind 12 and a lab of kind 7 without that part, the lab is told to add 12.
        // Once LabHasPart finds it, the job falls through to the end and is done.
        if (kind >= FirstSpecialisation && kind <= LastLabKind && (has == FirstLabKind || has == FirstLabKind + 1) &&
            !LabHasPart(*b, kind)) {
            Upgrade(*b, kind);
            return false;
        }
        return true;
    }

    // The building is told to upgrade; an upgrade under way is not begun again.
    static void Upgrade(world::tbuilding& b, int32_t kind) {
        // Build comes here on each tick until the change is complete, and setting the order again
        // would replace the one being carried out.
        if (world::HeadOrderIs(b, 'b')) return;
        world::OrderNode* order = world::SetOrder(b, false);
        order->letter = 'b';
        order->param1 = kind;
    }

    static void GiveTargetOrder(world::tmapobject& unit, uint8_t letter, world::tmapobject& target) {
        // The order carries both a reference to the target and its present hex. Callers use 'h' on
        // a site under construction, 'o' for repair and 'e' for a lab.
        world::OrderNode* order = world::SetOrder(unit, false);
        order->letter = letter;
        order->target = world::ObjectRef(&target);
        order->x = target.x;
        order->y = target.y;
    }

    bool Research(McBaseJob& job) {
        // Also ends a job that has moved on to a prerequisite once that is researched. The planned
        // technology returns when MakeJobs next reads the plan.
        if (Researched(job.columnOrTech, side_) || !Enabled(job.columnOrTech, side_)) return true;
        world::tmapobject* lab = McObjectOfUnit(job.buildingOrLab);
        if (job.buildingOrLab != 0 && world::IsOperational(lab)) {
            for (int32_t k = 0; k < ScientistPlaces; ++k) {
                int16_t& worker = job.workers[static_cast<size_t>(k)];
                // Only open places are filled, so scientists already assigned do not get their
                // order again each tick.
                if (CanAct(worker)) continue;
                world::tmapobject* scientist = FirstFree(IsScientist);
                if (scientist == nullptr) break;
                worker = scientist->id;
                GiveTargetOrder(*scientist, 'e', *lab);
            }
            return false;
        }
        // Reached when no lab was chosen yet or the chosen one no longer works, so the search
        // starts afresh.
        job.buildingOrLab = 0;
        // The prerequisites first: the walk ends at a technology whose prerequisites the side has.
        for (int32_t guard = 0; guard < world::TechnologyCount; ++guard) {
            const int32_t tech = job.columnOrTech;
            if (tech < 1 || tech > world::MaxTechnology) break;
            const world::tdeftech& def = world::DefTechnologies[static_cast<size_t>(tech)];
            int32_t missing = 0;
            for (const uint8_t required : def.required) {
                // A required entry of 0 is an empty place in the table, not a technology.
                if (required != 0 && !Researched(required, side_)) {
                    missing = required;
                    break;
                }
            }
            if (missing == 0) break;
            // The job itself moves to the missing technology: if 30 lacks 12 and 12 lacks 5,
            // columnOrTech goes from 30 to 12 to 5, and 5 is researched first. The loop's bound
            // ends the walk even if requirements form a ring.
            job.columnOrTech = missing;
        }
        world::tbuilding* found = FindLab(job.columnOrTech);
        // Without a suitable lab the job is dropped rather than kept waiting. It is made again
        // from the plan once the list is empty.
        if (found == nullptr) return true;
        job.buildingOrLab = found->id;
        world::OrderNode* order = world::SetOrder(*found, false);
        order->letter = 'i';
        order->param1 = job.columnOrTech;
        return false;
    }

    // A lab among the plan's lab places that can take the technology now.
    world::tbuilding* FindLab(int32_t tech) const {
        if (tech < 1 || tech > world::MaxTechnology) return nullptr;
        // The specialisation the technology needs; the lab must have it as one of its two parts.
        const int32_t needs = world::DefTechnologies[static_cast<size_t>(tech)].laboratory;
        // Only labs standing on the plan's own lab places are considered, in the order of the
        // plan.
        for (const McJob& job : s_.jobs) {
            if (!IsLabKind(job[0]) || !world::IsHexOnMap(job[1], job[2])) continue;
            world::tbuilding* b = world::As<world::tbuilding>(world::OccupantAt(job[1], job[2]));
            // A lab that another job has just told to research already has an order and is passed
            // over, so two technologies in one tick do not take the same lab.
            if (b == nullptr || b->orders != nullptr || b->activity != world::actIdle) continue;
            // A base without power rules a lab out, except for technologies of the one kind that
            // works without it.
            if (needs != UnpoweredLabKind && world::BaseUnpowered(b->baseNumber)) continue;
            if (LabHasPart(*b, needs)) return b;
        }
        return nullptr;
    }

    McTaskSlot& s_;
    McBaseState& state_;
    int32_t side_;
};

void WriteValues(flow::GsWriter& out, std::initializer_list<int32_t> values) {
    for (const int32_t v : values) out.WriteInt(v);
    out.NewLine();
}

}  // namespace

// The running jobs decide which unit gets which order next, so they are saved with the plan and hashed with it.
void McBaseState::Hash(core::StateHasher& hasher) const {
    // The count goes in before the entries. A field added to McBaseJob must be added here, in
    // McBaseSave and in McBaseLoad alike.
    hasher.Add(static_cast<int32_t>(jobs.size()));
    for (const McBaseJob& job : jobs) {
        hasher.Add(job.kind);
        for (const int16_t worker : job.workers) hasher.Add(worker);
        hasher.Add(job.buildingOrLab);
        hasher.Add(job.columnOrTech);
        hasher.Add(job.row);
        hasher.Add(job.direction);
    }
}

McBaseState* McBaseStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Base) return nullptr;
    return static_cast<McBaseState*>(s.state.get());
}

// Puts a new, empty state into the slot and destroys the old one, so pointers to it become
// invalid. The plan is not touched, and the next tick makes its jobs again.
void McClearBaseJobs(int32_t slot) {
    if (!McIsSlot(slot)) return;
    McSlotAt(slot).state = std::make_unique<McBaseState>();
}

void McBaseTick(int32_t slot) {
    if (!McIsSlot(slot) || McSlotAt(slot).kind != McKind::Base) return;
    McTaskSlot& s = McSlotAt(slot);
    if (s.state == nullptr) McClearBaseJobs(slot);  // read from a block without SPECS
    McBaseState* state = McBaseStateOf(slot);
    // Remembered members may come back, so the task ends only when those are gone too. The end is
    // reported with 1 here and with 0 when the plan is fulfilled.
    if (s.memberCount <= 0 && s.rememberedCount <= 0) {
        McEndWithDone(McSlotAt(slot).handle, 1);
        return;
    }
    if (s.memberCount <= 0 || s.members == nullptr) return;
    const world::tmapobject* first = McObjectOfUnit((*s.members)[0]);
    if (first == nullptr) return;
    // The first member's side stands for the whole task, in the technology checks and in judging
    // who occupies a site.
    Step step(s, *state, first->side);
    if (state->jobs.empty()) step.MakeJobs();
    // Option numbers start at 1 and the array at 0, hence the subtraction. A value above 0 keeps
    // the task alive without work, so it can react to later damage or losses.
    if (state->jobs.empty() && s.options[McBaseCont - 1] <= 0) {
        McEndWithDone(McSlotAt(slot).handle, 0);
        return;
    }
    // Erasing moves the next job to the same index, so k advances only past a job that stays. The
    // workers of an erased job are free again for the jobs visited after it in this tick.
    for (size_t k = 0; k < state->jobs.size();) {
        if (step.Work(state->jobs[k])) {
            state->jobs.erase(state->jobs.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
}

void McBaseForgetUnit(int32_t slot, int32_t unit) {
    McBaseState* state = McBaseStateOf(slot);
    // 0 stands for an empty place and not for a unit, so there is nothing to forget.
    if (state == nullptr || unit == 0) return;
    for (McBaseJob& job : state->jobs) std::replace(job.workers.begin(), job.workers.end(), int16_t(unit), int16_t(0));
}

void McBaseSave(int32_t slot, flow::GsWriter& out) {
    const McTaskSlot& s = McSlotAt(slot);
    // Each section is written only when it has entries; its count comes first and tells the loader
    // how many to read.
    if (!s.jobs.empty()) {
        out.WriteKeyword(kw::BUILDING);
        out.WriteInt(static_cast<int32_t>(s.jobs.size()));
        out.NewLine();
        out.Indent();
        for (const McJob& j : s.jobs) WriteValues(out, {j[0], j[1], j[2], j[3]});
        out.Unindent();
    }
    if (!s.bytes.empty()) {
        out.WriteKeyword(kw::RESEARCH);
        out.WriteInt(static_cast<int32_t>(s.bytes.size()));
        out.NewLine();
        out.Indent();
        for (const uint8_t tech : s.bytes) WriteValues(out, {tech});
        out.Unindent();
    }
    // The running jobs: a job made anew after a load would give its workers their orders again and so change the
    // game. A block without them (an older save) makes them anew at the first step.
    const McBaseState* state = McBaseStateOf(slot);
    if (state != nullptr && !state->jobs.empty()) {
        out.WriteKeyword(kw::TASKS);
        out.WriteInt(static_cast<int32_t>(state->jobs.size()));
        out.NewLine();
        out.Indent();
        for (const McBaseJob& j : state->jobs) {
            // McBaseLoad reads the values back in just this order: kind, workers, building or lab,
            // column or technology, row, direction.
            out.WriteInt(j.kind);
            for (const int16_t worker : j.workers) out.WriteInt(worker);
            WriteValues(out, {j.buildingOrLab, j.columnOrTech, j.row, j.direction});
        }
        out.Unindent();
    }
}

void McBaseLoad(int32_t slot, flow::GsReader& in) {
    McTaskSlot& s = McSlotAt(slot);
    auto made = std::make_unique<McBaseState>();
    // The pointer stays valid after the move, as only the ownership passes to the slot.
    McBaseState* state = made.get();
    s.state = std::move(made);
    // A saved list never held more than a script's list can: the counts are bounded by what a list may name.
    constexpr int32_t MostEntries = 0x7fff;
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::BUILDING: {
                const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 0, MostEntries, k);
                // Read into a local list and moved into the slot once complete, so the slot does
                // not hold a half-read plan; the other two sections do the same.
                std::vector<McJob> jobs;
                for (int32_t n = 0; n < count; ++n) {
                    McJob job{};
                    for (int16_t& v : job)
                        v = static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), -32768, 32767, k));
                    jobs.push_back(job);
                }
                s.jobs = std::move(jobs);
                break;
            }
            case kw::RESEARCH: {
                const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 0, MostEntries, k);
                std::vector<uint8_t> bytes;
                for (int32_t n = 0; n < count; ++n)
                    bytes.push_back(static_cast<uint8_t>(flow::GsCheckNumber(in, in.ReadInt(), 0, 255, k)));
                s.bytes = std::move(bytes);
                break;
            }
            case kw::TASKS: {
                // At most one running job a plan entry and technology.
                const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 0, 2 * MostEntries, k);
                std::vector<McBaseJob> jobs;
                for (int32_t n = 0; n < count; ++n) {
                    McBaseJob job;
                    job.kind = flow::GsCheckNumber(in, in.ReadInt(), McBaseJob::Build, McBaseJob::Research, k);
                    // 0 is allowed as the empty place; any other number must fit the object table.
                    for (int16_t& worker : job.workers)
                        worker =
                            static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), 0, world::ObjectTableSize, k));
                    // These values are taken as they come: Build turns away hexes off the map, and
                    // Research drops technology numbers outside the table.
                    job.buildingOrLab = in.ReadInt();
                    job.columnOrTech = in.ReadInt();
                    job.row = in.ReadInt();
                    // 0 to 5 are the six directions of a hex, and -1 leaves the choice to the tick
                    // at which the builder gets its order.
                    job.direction = flow::GsCheckNumber(in, in.ReadInt(), -1, 5, k);
                    jobs.push_back(job);
                }
                state->jobs = std::move(jobs);
                break;
            }
            default: in.UnexpectedKeyword(k);
        }
    }
}

// Nothing is installed for a gained member, because a Step reads the member list anew each tick. A
// lost one must be reported, since running jobs keep its number.
void InstallMcBaseRow(McKindRow& row) {
    row.create = [](int32_t slot, const McCreateArgs&) { McClearBaseJobs(slot); };
    row.step = McBaseTick;
    row.writeBlock = McBaseSave;
    row.readBlock = McBaseLoad;
    row.memberLost = McBaseForgetUnit;
}

}  // namespace ai
