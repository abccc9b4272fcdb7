#include "simulation/target_choice.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "simulation/sim_hooks.h"
#include "simulation/weapon_reach.h"
#include "world/activity_codes.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/reference_retarget.h"
#include "world/rules_environments.h"
#include "world/side_relations.h"
#include "world/target_candidates.h"
#include "world/unit_stats.h"

namespace sim {

using namespace world;

namespace {

TargetScanStats scanStats;
// Whether each scan is compared with the table walk (SetTargetScanCheck).
bool scanCheck = false;
// The numbers of a turning scan's candidates; kept, so that no scan takes storage of its own.
std::vector<int32_t> turningScanNumbers;

constexpr uint8_t ShotKindTimeLapse = 23;

// Whether a candidate may be taken for what it is: not hiding, or of the shooter's own side.
bool OpenTarget(const tmapobject& shooter, const tmapobject* target) {
    return target != nullptr && (!IsHiding(target) || target->side == shooter.side);
}

// The hex holds no element, or one whose set can be destroyed: an attack on it can do something.
bool HexCanBeAttacked(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return true;
    const tenvelement* element = MapCell(x, y).element;
    return element == nullptr || IsDestroyableElement(element);
}

bool FacesHex(const tmapobject& shooter, int32_t x, int32_t y) {
    return HexDirection(shooter.x, shooter.y, x, y) == shooter.dir;
}

// Drops every reference to an object that left the map, the orders that name it included.
void ForgetUnplaced(tmapobject* target) {
    RetargetReferences(target, nullptr);
}

// The head-order rules, first match wins. True when one decided the tick.
bool FollowHeadOrder(tmapobject& s) {
    if (tclovek* human = As<tclovek>(&s)) s.fireMode = static_cast<uint8_t>(human->selectedAttack);

    if (const OrderNode* head = s.orders; head != nullptr && head->letter == 'A' && OpenTarget(s, head->target.get())) {
        tmapobject* target = head->target.get();
        if (!CanFireAt(&s, target)) {
            if (As<tbuilding>(&s) != nullptr) FinishHeadOrder(s, false);
            return true;
        }
        if (target->placed) {
            s.fireTarget = target;
            return true;
        }
        // The order went with the references; the rules below look at the next one.
        ForgetUnplaced(target);
    }
    if (const OrderNode* head = s.orders;
        head != nullptr && head->letter == '|' && CanFireAtHex(&s, head->x, head->y)) {
        if (HexCanBeAttacked(head->x, head->y)) {
            s.fireX = head->x;
            s.fireY = head->y;
        } else {
            FinishHeadOrder(s, false);
        }
        return true;
    }
    if (const OrderNode* head = s.orders;
        head != nullptr && head->letter == '%' && CanFireAtHex(&s, head->x, head->y) && FacesHex(s, head->x, head->y)) {
        s.fireMode = 2;
        s.fireX = head->x;
        s.fireY = head->y;
        return true;
    }
    if (const OrderNode* head = s.orders; head != nullptr && head->letter == '&') {
        tmapobject* target = head->target.get();
        if (target != nullptr && !target->placed) {
            ForgetUnplaced(target);
        } else {
            const int32_t x = target != nullptr ? target->x : head->x;
            const int32_t y = target != nullptr ? target->y : head->y;
            if (CanFireAtHex(&s, x, y) && FacesHex(s, x, y)) {
                s.fireMode = 3;
                s.fireX = x;
                s.fireY = y;
                return true;
            }
        }
    }
    if (const OrderNode* head = s.orders; head != nullptr && head->letter == 'n' && CanFireAt(&s, head->target.get())) {
        tmapobject* target = head->target.get();
        if (target->placed) {
            s.fireMode = 2;
            s.fireTarget = s.actionTarget;
            return true;
        }
        ForgetUnplaced(target);
    }
    if (const OrderNode* head = s.orders;
        head != nullptr && head->letter == 'Y' && IsTargetInReach(s, head->x, head->y)) {
        if (tclovek* human = As<tclovek>(&s)) SelectHumanAttack(*human, 2);
        s.fireTarget = s.actionTarget;
        return true;
    }
    return false;
}

// A Behemoth's turret fires where its carrier's attack order or aim points, when the turret can. True when it did.
bool FollowCarrier(tvehicle& turret) {
    tvehicle* carrier = turret.parentVehicle().get();
    if (carrier == nullptr) return false;
    if (const OrderNode* head = carrier->orders; head != nullptr) {
        if (head->letter == 'A' && OpenTarget(turret, head->target.get()) && CanFireAt(&turret, head->target.get())) {
            turret.fireTarget = head->target;
            return true;
        }
        if (head->letter == '|' && CanFireAtHex(&turret, head->x, head->y)) {
            tmapobject* occupant = IsHexOnMap(head->x, head->y) ? MapCell(head->x, head->y).occupant : nullptr;
            if (occupant == nullptr || occupant == &turret) {
                turret.fireX = head->x;
                turret.fireY = head->y;
            } else {
                turret.fireTarget = occupant;
            }
            return true;
        }
    }
    tmapobject* aim = carrier->actionTarget.get();
    if (carrier->activity == actAim && aim != nullptr && !IsHiding(aim) && CanFireAt(&turret, aim)) {
        turret.fireTarget = aim;
        return true;
    }
    return false;
}

// The regular scan: the last target stays between the scans; without one the table is scanned every 8th tick, with
// one every 10th, the phase spread by object number.
void ScanOnCadence(tmapobject& s, bool force) {
    if (force) {
        s.fireTarget = FindNearestTarget(s);
        return;
    }
    const int64_t phase = static_cast<int64_t>(s.id) + CurrentTick;
    tmapobject* last = s.fireTargetId != 0 ? ObjectAt(s.fireTargetId) : nullptr;
    if (last == nullptr || !last->placed) {
        if (phase % ScanPeriodWithoutTarget == 0) s.fireTarget = FindNearestTarget(s);
    } else if (phase % ScanPeriodWithTarget == 0) {
        s.fireTarget = FindNearestTarget(s);
    } else {
        s.fireTarget = last;
    }
}

bool IsDefenceKind(int32_t kind) {
    switch (kind) {
        case BuildingKind::Armoury:
        case BuildingKind::Barracks:
        case BuildingKind::Breastwork:
        case BuildingKind::Bunker:
        case BuildingKind::Turret:
        case BuildingKind::Fort:
        case BuildingKind::ControlTower: return true;
        default: return false;
    }
}

// The ranking of a target by its kind alone; -1 no target.
int32_t KindScore(const tmapobject& t) {
    if (const tclovek* human = As<tclovek>(&t)) {
        const bool badlyHurt = human->lives <= UnfitLives && !IsStimulated(human);
        return human->importance + (badlyHurt || human->sleepTicks > 0 ? 250 : 0);
    }
    if (As<tvehicle>(&t) != nullptr) {
        if (t.lives <= UnfitLives) return -1;
        return t.maxRange > 0 ? 70 : 220;
    }
    if (const tbuilding* building = As<tbuilding>(&t); building != nullptr && building->lives > UnfitLives) {
        const int32_t kind = BuildingKindOf(building->buildingType);
        const bool manned = building->occupantCount > 0;
        if (IsDefenceKind(kind)) return manned || (kind == BuildingKind::Turret && building->baseNumber > 0) ? 120 : -1;
        return manned ? 200 : -1;
    }
    return -1;
}

// A group task that attacks overrides the side marks for badly hurt targets, unless it finishes off humans.
bool ExemptFromMarks(const tmapobject& u, const tmapobject& t) {
    if (u.taskHandle < 1) return false;
    const std::optional<bool> finishing = CurrentSimHooks().McAttackState(u.taskHandle);
    if (!finishing.has_value()) return false;
    if (t.lives > UnfitLives || IsStimulated(&t)) return false;
    // A building site at low lives does not burn down by itself: spared, it would stand for good.
    if (IsUnderConstruction(&t)) return false;
    return !(*finishing && As<tclovek>(&t) != nullptr);
}

// The tests of the scan that only read, for candidate c of the shooter of `team`. Their order is free, so the cheap
// ones go first, and those on the record's first bytes (place, position, side) and on its marks and sight counts
// (which lie together) before the rest: most candidates, the shooter's own side among them, are passed over without
// a read of the record's later parts. The hex distance is at least the larger of the column and row differences.
bool IsScanCandidate(const tmapobject& shooter, const tmapobject& c, int32_t team) {
    if (!c.placed || c.x < 0) return false;
    if (std::abs(c.x - shooter.x) > TargetScanRadius || std::abs(c.y - shooter.y) > TargetScanRadius) return false;
    if (&c == &shooter || ObjectDistance(shooter, c) > TargetScanRadius) return false;
    // A candidate of a side that the shooter's side is no enemy of is passed over by the attitude table alone.
    if (c.sideMark[shooter.side] < 0 && (NeverEnemyBySides(shooter.side, c.side) || !IsEnemy(&shooter, &c)))
        return false;
    if (c.seenBy[team] == 0 || c.deadRecord) return false;
    if (const tclovek* human = As<tclovek>(&c); human != nullptr && human->container != nullptr) return false;
    return !IsHiding(&c);
}

// A tiger's close-combat reach test may turn it towards a target behind its shoulder, so it runs for every candidate,
// in table order; any other reach test has no effect and waits until the candidate could win.
bool ReachTestTurns(const tmapobject& shooter) {
    return IsTiger(&shooter) && ReachClassOf(shooter.shotKind) == ReachClass::CloseCombat;
}

// The scan over the given object numbers, in their order (table order): the first candidate of the lowest score
// whose reach test passes.
tmapobject* ScanInOrder(tmapobject& shooter, int32_t team, const std::vector<int32_t>& numbers) {
    const bool reachTurns = ReachTestTurns(shooter);
    tmapobject* best = nullptr;
    int32_t bestScore = TargetScanStartScore;
    for (const int32_t n : numbers) {
        tmapobject* c = ObjectAt(n);
        if (c == nullptr) continue;
        ++scanStats.examined;
        if (!IsScanCandidate(shooter, *c, team)) continue;
        if (reachTurns) {
            ++scanStats.reachTests;
            if (!CanFireAt(&shooter, c)) continue;
        }
        const int32_t score = AttackApproachCost(shooter, *c);
        if (score < 0 || score >= bestScore) continue;
        if (!reachTurns) {
            ++scanStats.reachTests;
            if (!CanFireAt(&shooter, c)) continue;
        }
        best = c;
        bestScore = score;
    }
    return best;
}

// The scan over the team's candidates near the shooter, cell by cell. The walk is not in table order, so the best is
// kept by score and then object number: what the walk in table order keeps, as a later candidate replaces the best
// only with a lower score there. The reach test has no effect here, so testing other candidates than that walk does
// changes nothing.
tmapobject* ScanCandidates(tmapobject& shooter, int32_t team, const TeamCandidates& lists) {
    tmapobject* best = nullptr;
    int32_t bestScore = TargetScanStartScore;
    // The candidates of a side that is no enemy of the shooter's side are passed over without a read of their records
    // (the shooter's own side, its friends and neutrals), all of them while none is marked for the shooter's side.
    const int32_t side = shooter.side;
    const auto noEnemies = [side](int32_t group, uint16_t marks) {
        return (marks >> side & 1) == 0 && NeverEnemyBySides(side, group);
    };
    lists.ForEachNear(shooter.x, shooter.y, TargetScanRadius, noEnemies, [&](const TargetCandidate& entry) {
        ++scanStats.examined;
        const int32_t distance = HexDistance(entry.x, entry.y, shooter.x, shooter.y);
        if (distance > TargetScanRadius) return;
        // A score is a kind's or a mark's value of 0 or more plus the distance: a candidate farther than the best
        // score so far cannot beat it, and is passed over before its record is read.
        if (best != nullptr && distance > bestScore) return;
        if (!entry.MarkedFor(side) && NeverEnemyBySides(side, entry.side)) return;
        tmapobject* c = ObjectAt(entry.number);
        if (c == nullptr || !IsScanCandidate(shooter, *c, team)) return;
        const int32_t score = AttackApproachCost(shooter, *c);
        if (score < 0 || score >= TargetScanStartScore) return;
        if (best != nullptr && (score > bestScore || (score == bestScore && c->id > best->id))) return;
        ++scanStats.reachTests;
        if (!CanFireAt(&shooter, c)) return;
        best = c;
        bestScore = score;
    });
    return best;
}

}  // namespace

const TargetScanStats& TargetScanCounts() {
    return scanStats;
}

void ClearTargetScanCounts() {
    scanStats = {};
}

int32_t AttackApproachCost(const tmapobject& u, const tmapobject& t) {
    int32_t score = -2;
    if (!ExemptFromMarks(u, t) && IsSideNumber(u.side)) {
        const int16_t mark = t.sideMark[u.side];
        if (mark < -1) return -1;
        if (mark >= 0) score = mark;
    }
    if (score == -2) score = KindScore(t);
    return score >= 0 ? score + ObjectDistance(u, t) : score;
}

tmapobject* FindNearestTarget(tmapobject& shooter) {
    ++scanStats.scans;
    if (!IsSideNumber(shooter.side)) return nullptr;
    const int32_t team = SideTeam[shooter.side];
    if (!IsSideNumber(team)) return nullptr;
    tmapobject* best = nullptr;
    if (ReachTestTurns(shooter)) {
        // The candidates near the shooter, in table order, each with its reach test.
        std::vector<int32_t>& near = turningScanNumbers;
        near.clear();
        TargetCandidatesOf(team).ForEachNear(
            shooter.x, shooter.y, TargetScanRadius, [](int32_t, uint16_t) { return false; },
            [&](const TargetCandidate& c) { near.push_back(c.number); });
        std::sort(near.begin(), near.end());
        best = ScanInOrder(shooter, team, near);
    } else {
        best = ScanCandidates(shooter, team, TargetCandidatesOf(team));
    }
    if (scanCheck) {
        // The table walk of the same scan must choose the same object. A reach test that turns the shooter is not
        // run twice.
        if (!ReachTestTurns(shooter)) {
            ++scanStats.checked;
            if (FindNearestTargetByTable(shooter) != best) ++scanStats.disagreements;
        }
    }
    return best;
}

tmapobject* FindNearestTargetByTable(tmapobject& shooter) {
    if (!IsSideNumber(shooter.side)) return nullptr;
    const int32_t team = SideTeam[shooter.side];
    if (!IsSideNumber(team)) return nullptr;
    const TableWalk walk = TableObjects();
    std::vector<int32_t> numbers;
    for (auto it = walk.begin(); it != walk.end(); ++it) numbers.push_back(it.Number());
    return ScanInOrder(shooter, team, numbers);
}

void SetTargetScanCheck(bool on) {
    scanCheck = on;
}

void ChooseTarget(tmapobject& s, bool force) {
    s.fireTarget = nullptr;
    s.fireX = 0;
    s.fireY = 0;
    s.fireMode = 1;
    if (tclovek* human = As<tclovek>(&s); human != nullptr && IsMastodon(human->container.get()))
        SelectHumanAttack(*human, 2);

    const bool decided = s.orders != nullptr && FollowHeadOrder(s);
    if (!decided) {
        tmapobject* aim = s.actionTarget.get();
        if (s.activity == actAim && aim != nullptr && !IsHiding(aim) && CanFireAt(&s, aim)) {
            s.fireTarget = aim;
        } else if (!HasTimeLapser(&s) && s.shotKind != ShotKindTimeLapse) {
            tvehicle* turret = As<tvehicle>(&s);
            if (turret == nullptr || turret->chassis != TurretVehicleChassis || !FollowCarrier(*turret))
                ScanOnCadence(s, force);
        }
    }
    s.fireTargetId = s.fireTarget != nullptr ? s.fireTarget->id : 0;
}

}  // namespace sim
