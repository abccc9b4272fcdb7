#include "tools/art/art_human_poses.h"

#include <algorithm>
#include <span>
#include <string>

#include "render/human_sprites.h"

namespace art {
namespace {

struct ClassLetters {
    const char* letters;
    int32_t humanClass;
    int32_t classType;
};

// The three letters our rules' picture names give each class.
constexpr ClassLetters Letters[] = {
    {"SOL", 1, 1},  {"ENG", 2, 2},  {"MEC", 3, 3},  {"SCI", 4, 4},  {"SNI", 5, 1},  {"SCO", 6, 1},  {"GUA", 7, 1},
    {"MOR", 8, 1},  {"BAZ", 9, 1},  {"GRE", 10, 1}, {"WAR", 11, 5}, {"APE", 12, 6}, {"BAG", 13, 7}, {"TIG", 14, 8},
    {"APS", 15, 6}, {"APN", 16, 6}, {"APK", 17, 6}, {"PHO", 18, 7}, {"FRO", 19, 7}, {"FIS", 20, 7}, {"LEA", 21, 7},
};

// The sequences each animal's frames come from.
struct AnimalSequences {
    int32_t humanClass;
    std::vector<int32_t> sequences;
};
const std::vector<AnimalSequences>& AnimalTable() {
    static const std::vector<AnimalSequences> table = {
        {13, {55}},
        {14, {27, 28, 29, 30, 31, 32, 48, 49, 50, 52, 53, 54}},
        {18, {44, 45, 46, 47}},
        {19, {61, 62, 63}},
        {20, {64, 65, 66, 67, 68, 69}},
        {21, {74, 75, 76, 77, 78, 79, 80}},
    };
    return table;
}
const AnimalSequences* AnimalOf(int32_t humanClass) {
    for (const AnimalSequences& a : AnimalTable())
        if (a.humanClass == humanClass) return &a;
    return nullptr;
}

// The poses, grown to hold frame `frame` (1-based).
class PoseList {
public:
    void Set(int32_t frame, HumanPose pose) {
        if (frame < 1) return;
        if (int32_t(poses_.size()) < frame) poses_.resize(size_t(frame));
        poses_[size_t(frame - 1)] = pose;
    }
    // Each step of sequence s (its frames from `base`) as step k of the pose's count.
    void Sequence(int32_t s, HumanPoseKind kind, int32_t base = 1) {
        const std::span<const render::AnimSequence> table = render::AnimSequenceTable();
        if (s < 0 || s >= int32_t(table.size())) return;
        const render::AnimSequence& q = table[size_t(s)];
        for (int32_t k = 0; k < q.count; ++k) Set(q.steps[size_t(k)].frame + base, {kind, k, q.count, 0});
    }
    std::vector<HumanPose> Take() && { return std::move(poses_); }

private:
    std::vector<HumanPose> poses_;
};

void AddRecord(PoseList& list, const render::RangeRecord& r) {
    // Working: the four steps of the tool's swing after the work frame.
    for (int32_t k = 0; k < 4; ++k) list.Set(r[7].first + 1 + k, {HumanPoseKind::Work, k, 4, 0});
    // Walking while aiming or carrying: a class that stands with material carries, the others hold the weapon up.
    if (!(r[5] == r[1])) {
        const HumanPoseKind kind = r[4].first != 0 ? HumanPoseKind::CarryWalk : HumanPoseKind::AimWalk;
        for (int32_t k = 0; k < r[5].count; ++k) list.Set(r[5].first + 1 + k, {kind, k, r[5].count, 0});
    }
    // The lying frames of aim (a class that lies) or the strides of its link walk.
    if (!(r[8] == r[1])) {
        const bool lying = r[6].first != 0 && r[8].count <= 6;
        for (int32_t k = 0; k < r[8].count; ++k)
            list.Set(r[8].first + 1 + k, lying ? HumanPose{HumanPoseKind::LieAim, k, r[8].count, k - 2}
                                               : HumanPose{HumanPoseKind::Walk, k, r[8].count, 0});
    }
    // Aiming standing: frame first + o turns the weapon by o - 3 steps; the frame after the last fires.
    for (int32_t o = 1; o <= r[3].count; ++o) list.Set(r[3].first + o, {HumanPoseKind::Aim, o - 1, r[3].count, o - 3});
    list.Set(r[3].first + r[3].count + 1, {HumanPoseKind::Fire, 0, 1, 0});
    for (int32_t k = 0; k < r[1].count; ++k) list.Set(r[1].first + 1 + k, {HumanPoseKind::Walk, k, r[1].count, 0});
    if (r[6].first != 0) list.Set(r[6].first + 1, {HumanPoseKind::Lie, 0, 1, 0});
    if (r[4].first != 0) list.Set(r[4].first + 1, {HumanPoseKind::Carry, 0, 1, 0});
    list.Set(r[0].first + 1, {HumanPoseKind::Stand, 0, 1, 0});
}

}  // namespace

std::optional<HumanBody> HumanBodyOf(std::string_view file) {
    if (file.size() != 7 || file[2] != '_') return std::nullopt;
    const std::string_view nation = file.substr(0, 2), letters = file.substr(3, 3);
    HumanBody body;
    if (nation == "AM")
        body.nation = 1;
    else if (nation == "AR")
        body.nation = 2;
    else if (nation == "RU")
        body.nation = 3;
    else if (nation != "NA")
        return std::nullopt;
    body.gender = file[6] == '2' ? 2 : 1;
    for (const ClassLetters& c : Letters)
        if (letters == c.letters) {
            body.humanClass = c.humanClass;
            body.classType = c.classType;
            return body;
        }
    return std::nullopt;
}

std::vector<HumanPose> HumanPoses(const HumanBody& body) {
    PoseList list;
    if (const AnimalSequences* animal = AnimalOf(body.humanClass)) {
        list.Set(1, {HumanPoseKind::Animal, 0, 8, 0});
        for (int32_t s : animal->sequences) list.Sequence(s, HumanPoseKind::Animal);
        std::vector<HumanPose> poses = std::move(list).Take();
        // The gait runs on through the frames, in eight steps; the first frame stands.
        for (size_t f = 0; f < poses.size(); ++f) poses[f] = {HumanPoseKind::Animal, int32_t(f % 8), 8, 0};
        return poses;
    }
    // The shared sequences first, so that the class's own frames win where the two name one frame.
    for (int32_t s : {0, 1, 2}) list.Sequence(s, HumanPoseKind::Crawl);
    for (int32_t s : {9, 10, 11, 13, 14, 15, 16, 33, 34, 35}) list.Sequence(s, HumanPoseKind::Tend);
    if (body.classType == 5) list.Sequence(51, HumanPoseKind::Tend);
    for (int32_t s : {21, 22}) list.Sequence(s, HumanPoseKind::Strike);
    if (body.classType == 6) list.Sequence(43, HumanPoseKind::Strike);
    if (body.humanClass == 11)
        for (int32_t s : {70, 71, 72, 73}) list.Sequence(s, HumanPoseKind::Strike);
    // Getting down and up: kneeling, low, lying.
    list.Set(51, {HumanPoseKind::Kneel, 0, 2, 0});
    list.Set(52, {HumanPoseKind::Kneel, 1, 2, 0});
    list.Set(53, {HumanPoseKind::Lie, 0, 1, 0});
    if (body.classType == 5) {
        // The class's record follows its selected attack: both are drawn in its sets.
        for (int32_t attack : {1, 2})
            AddRecord(list,
                      render::HumanRangeRecord(body.humanClass, body.classType, body.nation, body.gender, attack));
    } else {
        AddRecord(list, render::HumanRangeRecord(body.humanClass, body.classType, body.nation, body.gender, 0));
    }
    return std::move(list).Take();
}

int32_t HumanFramesUsed(int32_t humanClass) {
    int32_t classType = 0;
    for (const ClassLetters& c : Letters)
        if (c.humanClass == humanClass) classType = c.classType;
    if (classType == 0) return 0;
    int32_t most = 0;
    for (int32_t nation = 0; nation <= 3; ++nation)
        for (int32_t gender = 1; gender <= 2; ++gender)
            most = std::max(most, int32_t(HumanPoses({humanClass, classType, nation, gender}).size()));
    return most;
}

}  // namespace art
