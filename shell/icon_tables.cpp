/*
 * Holds the fixed facts about command icons and object categories and answers lookups on them. The
 * constant rows fill a changeable icon table and a reverse table from technology to icon, while
 * the categories form a tree in which icons pass from parent to child. An object is first turned
 * into a category number, and that number then gives the set of icons it may have.
 * LoadButtonLayout adds place, size and picture to the icon table, matching by name;
 * ResetCommandIcons puts the table back to its constant columns.
 */
#include "shell/icon_tables.h"

#include <initializer_list>

#include "core/keyword_reader.h"
#include "platform/error.h"
#include "platform/text.h"
#include "shell/ui_text_reader.h"
#include "world/object_predicates.h"
#include "world/object_records.h"

namespace shell {
namespace {

// The constant columns of an icon entry.
struct IconRow {
    // The number by which category sets and lookups know the icon. It is not the row's index:
    // ordinal 2 is in row 0, and ordinal 9 comes after 39.
    uint8_t ordinal;
    // The key by which LoadButtonLayout finds the row, compared without regard to case.
    const char* name;
    int32_t text;
    // The technology that the icon stands for, or 0 for none. The LR_ rows alone have one, and no
    // two rows share a technology, so the table can be turned round by ResearchIcons.
    int32_t technology;
    // Set on the LR_ rows only; 0 elsewhere.
    int32_t secondText;
    // The id of an IG_ row in the category table, or 0 for none. Icon 200, "Build", has 51, and
    // row IG_Build lists the icons 57 to 62, 202, 204 and 205 beside the cancel icon 0.
    int32_t subPanel;
};

// In table order. The two unnamed entries come last.
constexpr IconRow IconRows[CommandIconCount] = {
    {2, "Move", 1, 0, 0, 0},
    {3, "Stop", 302, 0, 0, 0},
    {4, "FortStop", 272, 0, 0, 0},
    {5, "Attack", 2, 0, 0, 0},
    {6, "AttackGround", 6, 0, 0, 0},
    {7, "AttackPrior", 300, 0, 0, 0},
    {8, "AttackNo", 301, 0, 0, 0},
    {10, "Free", 4, 0, 0, 0},
    {11, "Hold", 3, 0, 0, 0},
    {12, "StandGround", 5, 0, 0, 0},
    {13, "SleepOn", 13, 0, 0, 0},
    {14, "SleepOff", 14, 0, 0, 0},
    {15, "NormalGrenades", 0, 0, 0, 0},
    {16, "SpaceOn", 15, 0, 0, 0},
    {17, "TimeOn", 16, 0, 0, 0},
    {18, "Walk", 8, 0, 0, 0},
    {19, "Crawl", 9, 0, 0, 0},
    {20, "PlaceDelayedCharge", 10, 0, 0, 0},
    {21, "PlaceExp", 11, 0, 0, 0},
    {22, "FireExp", 12, 0, 0, 0},
    {23, "RepairVehicle", 21, 0, 0, 0},
    {24, "RecycleVehicle", 70, 0, 0, 0},
    {25, "DismantleBuilding", 58, 0, 0, 0},
    {26, "Heal", 60, 0, 0, 0},
    {27, "Tame", 61, 0, 0, 0},
    {28, "TameAr", 20, 0, 0, 0},
    {29, "Pacivel", 0, 0, 0, 0},
    {30, "Dumb", 0, 0, 0, 0},
    {31, "Harakir", 0, 0, 0, 0},
    {32, "Berserk", 0, 0, 0, 0},
    {33, "Hack", 63, 0, 0, 0},
    {34, "Infect", 63, 0, 0, 0},
    {35, "Contaminate", 62, 0, 0, 0},
    {36, "PlaceTeleportExit", 64, 0, 0, 0},
    {37, "PlaceTeleportExit2", 282, 0, 0, 0},
    {40, "PlaceSecurityLaser", 0, 0, 0, 0},
    {41, "PlaceHiddenCamera", 59, 0, 0, 0},
    {38, "RepairBuilding", 56, 0, 0, 0},
    {39, "CraneRepairBuilding", 72, 0, 0, 0},
    {9, "ExitVehicle", 65, 0, 0, 0},
    {42, "Destruct", 17, 0, 0, 0},  // no text of its own in the rules of the icons: 17 is one no other uses
    {43, "UpgradeBuilding", 82, 0, 0, 0},
    {44, "UpgradeArmory", 257, 0, 0, 0},
    {45, "EverybodyExit", 81, 0, 0, 0},
    {46, "ExitBuilding", 80, 0, 0, 0},
    {47, "ConstructVehicle", 254, 0, 0, 0},
    {0, "IconGroupCancel", 303, 0, 0, 0},
    {1, "IconGroupCancel2", 304, 0, 0, 0},
    {48, "SabreOn", 18, 0, 0, 0},
    {49, "CarabineOn", 19, 0, 0, 0},
    {50, "SelfDestruction", 69, 0, 0, 0},
    {51, "CargoUnload", 74, 0, 0, 0},
    {52, "CargoUnload2", 75, 0, 0, 0},
    {53, "PutDown", 280, 0, 0, 0},
    {54, "Speed", 756, 0, 0, 0},
    {55, "SelectionUndo", 298, 0, 0, 0},
    {56, "SelectionRedo", 299, 0, 0, 0},
    {57, "B_Depot", 24, 0, 0, 0},
    {58, "B_WorkShop", 25, 0, 0, 0},
    {59, "B_Armoury", 26, 0, 0, 0},
    {60, "B_BasicLab", 27, 0, 0, 0},
    {61, "B_RemoteCT", 54, 0, 0, 0},
    {62, "B_Teleport", 55, 0, 0, 0},
    {63, "B_PowerPlantSolar", 29, 0, 0, 0},
    {64, "B_PowerPlantOil", 30, 0, 0, 0},
    {65, "B_PowerPlantAldurium", 31, 0, 0, 0},
    {66, "B_OilDrillingTower", 32, 0, 0, 0},
    {67, "B_AlduriumMine", 33, 0, 0, 0},
    {68, "B_BWorks", 35, 0, 0, 0},
    {69, "B_Bunker", 36, 0, 0, 0},
    {70, "B_Turret", 37, 0, 0, 0},
    {71, "BuildBehemoth", 22, 0, 0, 0},
    {72, "RebuildToBunker", 270, 0, 0, 0},
    {73, "RebuildToTurret", 271, 0, 0, 0},
    {75, "LR_SolPow", 105, 35, 106, 0},
    {76, "LR_SolEng", 107, 45, 108, 0},
    {77, "LR_OilPow", 97, 46, 98, 0},
    {78, "LR_OilEng", 99, 47, 100, 0},
    {79, "LR_ApeLang", 103, 1, 104, 0},
    {80, "LR_ApePsych", 109, 2, 110, 0},
    {81, "LR_ApeAgres", 111, 11, 112, 0},
    {82, "LR_ApeNeural", 121, 3, 122, 0},
    {83, "LR_ApeBrain", 123, 4, 124, 0},
    {84, "LR_StimDrugs", 125, 5, 126, 0},
    {85, "LR_Radar", 157, 6, 158, 0},
    {86, "LR_MatDet", 161, 7, 162, 0},
    {87, "LR_BioDet", 127, 8, 128, 0},
    {88, "LR_MatPred", 145, 9, 146, 0},
    {89, "LR_LasSight", 163, 12, 164, 0},
    {90, "LR_Soporific", 233, 13, 234, 0},
    {91, "LR_Laser", 165, 10, 166, 0},
    {92, "LR_LasDouble", 167, 14, 168, 0},
    {93, "LR_RemCont", 159, 15, 160, 0},
    {94, "LR_RemCharge", 169, 18, 170, 0},
    {95, "LR_PartInvis", 171, 16, 172, 0},
    {96, "LR_HidCam", 173, 17, 174, 0},
    {97, "LR_SibDet", 101, 20, 102, 0},
    {98, "LR_SibLoc", 189, 19, 190, 0},
    {99, "LR_SibPow", 183, 21, 184, 0},
    {100, "LR_SibEng", 185, 22, 186, 0},
    {101, "LR_Behemoth", 237, 23, 238, 0},
    {102, "LR_Artifact", 187, 24, 188, 0},
    {103, "LR_SibFiss", 191, 25, 192, 0},
    {104, "LR_SibImpl", 195, 72, 196, 0},
    {105, "LR_SibContam", 193, 26, 194, 0},
    {106, "LR_TauRad", 205, 28, 206, 0},
    {107, "LR_SpacAnom", 207, 29, 208, 0},
    {108, "LR_TauField", 209, 30, 210, 0},
    {109, "LR_Lapser", 211, 31, 212, 0},
    {110, "LR_LimTeleport", 213, 37, 214, 0},
    {111, "LR_TargTeleport", 147, 38, 148, 0},
    {112, "LR_AI", 137, 32, 138, 0},
    {113, "LR_AdvAI", 139, 27, 140, 0},
    {114, "LR_Virus", 143, 33, 144, 0},
    {115, "LR_AdvChassis", 141, 36, 142, 0},
    {116, "LR_Flame", 245, 70, 246, 0},
    {117, "LR_Gatling", 223, 69, 224, 0},
    {118, "LR_Gun", 225, 39, 226, 0},
    {119, "LR_AdvMet", 231, 34, 232, 0},
    {120, "LR_Rocket", 227, 40, 228, 0},
    {121, "LR_AdvRocket", 229, 71, 230, 0},
    {122, "LR_Mortar", 241, 41, 242, 0},
    {123, "LR_Explos", 239, 42, 240, 0},
    {124, "LR_SelfDest", 243, 43, 244, 0},
    {125, "LR_Bazooka", 235, 44, 236, 0},
    {126, "LR_Tech1", 113, 48, 114, 0},
    {127, "LR_Tech2", 115, 49, 116, 0},
    {128, "LR_Tech3", 117, 50, 118, 0},
    {129, "LR_Weap1", 247, 51, 248, 0},
    {130, "LR_Weap2", 249, 52, 250, 0},
    {131, "LR_Weap3", 251, 53, 252, 0},
    {132, "LR_Sib1", 197, 54, 198, 0},
    {133, "LR_Sib2", 199, 55, 200, 0},
    {134, "LR_Sib3", 201, 56, 202, 0},
    {135, "LR_Comp1", 149, 57, 150, 0},
    {136, "LR_Comp2", 151, 58, 152, 0},
    {137, "LR_Comp3", 153, 59, 154, 0},
    {138, "LR_Opto1", 175, 60, 176, 0},
    {139, "LR_Opto2", 177, 61, 178, 0},
    {140, "LR_Opto3", 179, 62, 180, 0},
    {141, "LR_ST1", 215, 63, 216, 0},
    {142, "LR_ST2", 217, 64, 218, 0},
    {143, "LR_ST3", 219, 65, 220, 0},
    {144, "LR_Bio1", 129, 66, 130, 0},
    {145, "LR_Bio2", 131, 67, 132, 0},
    {146, "LR_Bio3", 133, 68, 134, 0},
    {148, "CP_Soldier", 261, 0, 0, 0},
    {149, "CP_Mechanic", 253, 0, 0, 0},
    {150, "CP_Scientist", 87, 0, 0, 0},
    {151, "CP_Engineer", 255, 0, 0, 0},
    {152, "CP_AmericanSniper", 262, 0, 0, 0},
    {153, "CP_RussianBazooker", 263, 0, 0, 0},
    {154, "CP_ArabianMortarer", 264, 0, 0, 0},
    {155, "CP_Kamikaze", 265, 0, 0, 0},
    {156, "CP_SoldierF", 261, 0, 0, 0},
    {157, "CP_MechanicF", 253, 0, 0, 0},
    {158, "CP_ScientistF", 87, 0, 0, 0},
    {159, "CP_EngineerF", 255, 0, 0, 0},
    {166, "FE_Track", 39, 0, 0, 0},
    {167, "FE_Gun", 40, 0, 0, 0},
    {168, "FE_Rocket", 41, 0, 0, 0},
    {169, "FE_NonCombat", 42, 0, 0, 0},
    {170, "FE_Radar", 43, 0, 0, 0},
    {171, "FE_Aldurium", 44, 0, 0, 0},
    {172, "FE_Radio", 47, 0, 0, 0},
    {173, "FE_Stitching", 45, 0, 0, 0},
    {174, "FE_Computer", 46, 0, 0, 0},
    {175, "FE_Laser", 48, 0, 0, 0},
    {160, "LabWeapon", 90, 0, 0, 0},
    {161, "LabAldurium", 91, 0, 0, 0},
    {162, "LabComputer", 92, 0, 0, 0},
    {163, "LabBio", 93, 0, 0, 0},
    {164, "LabSpace", 94, 0, 0, 0},
    {165, "LabOpto", 95, 0, 0, 0},
    {196, "Transport", 57, 0, 0, 52},
    {197, "VehTransport", 73, 0, 0, 53},
    {198, "DepotTransport", 256, 0, 0, 54},
    {199, "Infect", 63, 0, 0, 0},
    {200, "Build", 23, 0, 0, 51},
    {201, "VehBuild", 23, 0, 0, 51},
    {202, "BuildResources", 28, 0, 0, 63},
    {203, "BuildMine", 0, 0, 0, 0},
    {204, "BuildFortification", 34, 0, 0, 64},
    {205, "FactoryAddExtension", 38, 0, 0, 65},
    {207, "ReplaceWeapon", 268, 0, 0, 66},
    {206, "LabBasicResearch", 96, 0, 0, 56},
    {184, "OptoResearch1", 155, 0, 0, 57},
    {185, "OptoResearch2", 156, 0, 0, 57},
    {186, "BioResearch1", 119, 0, 0, 58},
    {187, "BioResearch2", 120, 0, 0, 58},
    {188, "WeaponResearch1", 221, 0, 0, 59},
    {189, "WeaponResearch2", 222, 0, 0, 59},
    {190, "TimeResearch1", 203, 0, 0, 60},
    {191, "TimeResearch2", 204, 0, 0, 60},
    {192, "CompResearch1", 135, 0, 0, 61},
    {193, "CompResearch2", 136, 0, 0, 61},
    {194, "SibResearch1", 181, 0, 0, 62},
    {195, "SibResearch2", 182, 0, 0, 62},
    {182, "UpgradeLab1", 88, 0, 0, 55},
    {183, "UpgradeLab2", 89, 0, 0, 55},
    {208, "ActionPause", 306, 0, 0, 0},
    {209, "ActionResume", 307, 0, 0, 0},
    {210, "ActionCancel", 305, 0, 0, 0},
    {211, "LinkToCT", 66, 0, 0, 0},
    {212, "UnLink", 67, 0, 0, 0},
    {213, "CT_Link", 273, 0, 0, 0},
    {214, "CT_UnLink", 274, 0, 0, 0},
    {176, "TransportCans", 275, 0, 0, 0},
    {177, "TransportOil", 276, 0, 0, 0},
    {178, "TransportSib", 277, 0, 0, 0},
    {179, "Transport1", 278, 0, 0, 0},
    {180, "Transport2", 279, 0, 0, 0},
    {181, "TransportStop", 281, 0, 0, 0},
    {216, "PlaceWeapon", 266, 0, 0, 0},
    {217, "PlaceWeapon2", 267, 0, 0, 0},
    {218, "CancelPlaceWeapon", 269, 0, 0, 0},
    {219, "UseArtefact1", 283, 0, 0, 0},
    {220, "UseArtefact2", 284, 0, 0, 0},
    {221, "UseArtefact3", 285, 0, 0, 0},
    {222, "UseArtefact4", 286, 0, 0, 0},
    {223, "UseArtefact5", 287, 0, 0, 0},
    {224, "UseArtefact6", 288, 0, 0, 0},
    {225, "UseArtefact7", 289, 0, 0, 0},
    {226, "UseArtefact8", 290, 0, 0, 0},
    {227, "UseArtefact9", 291, 0, 0, 0},
    {228, "UseArtefact10", 292, 0, 0, 0},
    {229, "UseArtefact11", 293, 0, 0, 0},
    {230, "UseArtefact12", 294, 0, 0, 0},
    {231, "UseArtefact13", 295, 0, 0, 0},
    {232, "UseArtefact14", 296, 0, 0, 0},
    {233, "UseArtefact15", 297, 0, 0, 0},
    {215, "MakeInvisible", 7, 0, 0, 0},
    {234, "Patrol", 308, 0, 0, 0},
    {235, "Patrol2", 309, 0, 0, 0},
    {236, "LinkToBase", 259, 0, 0, 0},
    {237, "Bury", 310, 0, 0, 0},
    {238, "Maintenance", 68, 0, 0, 0},
    {74, "", 0, 0, 0, 0},
    {147, "", 0, 0, 0, 0},
};

// Copies the constant columns only. Position, size, picture number and state are not set here;
// LoadButtonLayout gives them to the icons its file names.
std::array<TCommandIcon, CommandIconCount> InitialIcons() {
    std::array<TCommandIcon, CommandIconCount> table;
    for (size_t i = 0; i < table.size(); ++i) {
        const IconRow& row = IconRows[i];
        TCommandIcon& entry = table[i];
        entry.ordinal = row.ordinal;
        entry.technology = row.technology;
        entry.name = row.name;
        entry.subPanel = row.subPanel;
        entry.text = row.text;
        entry.secondText = row.secondText;
    }
    return table;
}

// Turns the technology column round: LR_SolPow has technology 35 and ordinal 75, so slot 35 holds
// 75. The lower bound matters because most rows have technology 0 and would otherwise write their
// ordinals into slot 0. Slots that no row fills stay 0.
std::array<uint8_t, ResearchTechnologyCount + 1> ResearchIcons() {
    std::array<uint8_t, ResearchTechnologyCount + 1> table{};
    for (const IconRow& row : IconRows)
        if (row.technology >= 1 && row.technology <= ResearchTechnologyCount)
            table[static_cast<size_t>(row.technology)] = row.ordinal;
    return table;
}

// The position in the set is the icon's ordinal, not its index in the icon table.
IconSet Icons(std::initializer_list<int> ordinals) {
    IconSet set;
    for (int ordinal : ordinals) set.set(static_cast<size_t>(ordinal));
    return set;
}

// The rows are not in id order (11 stands before 9, and 36 after 40), so a row must be looked up
// by id and never indexed by it. Root names itself as its parent, so a walk up the tree has to
// stop there by its own test. An icon in the last column stays with its row: Depot has 43 there,
// and Warehouse below it does not get it.
std::array<TObjectCategory, ObjectCategoryCount> Categories() {
    // Id, name, parent, the icons for it and every category below it, the icons for it alone.
    return {{
        {69, "Root", 69, {}, {}},
        {0, "None", 69, Icons({237}), {}},
        {1, "Human", 69, Icons({2, 3, 5, 6, 7, 8, 10, 11, 12, 46, 215, 234}), {}},
        {2, "Soldier", 1, Icons({18, 19, 20, 21, 22}), {}},
        {3, "Sniper", 1, Icons({13, 14}), {}},
        {4, "zzz", 1, Icons({16, 17}), {}},
        {5, "Mechanic", 1, Icons({23, 71}), {}},
        {6, "Scientist", 1, Icons({26, 27, 34, 35, 36}), {}},
        {7, "Engineer", 1, Icons({25, 38, 41, 196, 200}), {}},
        {8, "Apeman Engineer", 1, Icons({38, 196}), {}},
        {11, "Noble", 1, Icons({28, 48, 49}), {}},
        {9,
         "Vehicle",
         69,
         Icons({2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 24, 39, 50, 52, 197, 201, 211, 212, 213, 214, 234, 238}),
         {}},
        {10,
         "Building",
         69,
         Icons({7,   8,   42,  45,  46,  148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 208, 209,
                210, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235}),
         {}},
        {12, "Depot", 10, Icons({3, 181, 198, 236}), Icons({43})},
        {13, "Warehouse", 12, {}, {}},
        {14, "Workshop", 10, Icons({45, 47}), Icons({43})},
        {15, "Factory", 14, {}, {}},
        {16, "Armoury", 10, Icons({3, 5, 6, 13, 16, 17, 22}), Icons({44})},
        {17, "Barracks", 16, {}, {}},
        {18, "BasicLab", 10, Icons({3, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 206}), {}},
        {19, "BasicLab", 18, {}, {}},
        {20, "BasicLab", 18, {}, {}},
        {21, "PowerPlant", 10, {}, {}},
        {22, "PowerPlantSolar", 21, {}, {}},
        {23, "PowerPlantOil", 21, {}, {}},
        {24, "PowerPlantAldurium", 21, {}, {}},
        {25, "Mine", 10, {}, {}},
        {26, "OilDrillingTower", 25, {}, {}},
        {27, "AlduriumMine", 25, {}, {}},
        {28, "Fortification", 10, Icons({5}), {}},
        {29, "BWorks", 28, Icons({4, 6, 13, 16, 17, 22, 72, 73}), {}},
        {30, "Bunker", 28, Icons({4, 6, 73, 207, 216, 218}), {}},
        {31, "Turret", 28, Icons({4, 6, 72, 207, 216, 218}), {}},
        {32, "RemoteControlTower", 10, Icons({3, 213, 214}), {}},
        {33, "Radar", 10, {}, {}},
        {34, "Teleport", 10, Icons({3, 37}), {}},
        {35, "SecurityLaser", 69, {}, {}},
        {38, "AlienBuilding", 10, {}, {}},
        {39, "Eon", 10, {}, {}},
        {40, "Behemoth", 69, {}, {}},
        {36, "Fort", 10, {}, {}},
        {37, "None", 10, {}, {}},
        {41, "FE_Track", 37, {}, {}},
        {42, "FE_Gun", 37, {}, {}},
        {43, "FE_Rocket", 37, {}, {}},
        {44, "FE_NonCombat", 37, {}, {}},
        {45, "FE_Radar", 37, {}, {}},
        {46, "FE_Aldurium", 37, {}, {}},
        {47, "FE_Radio", 37, {}, {}},
        {48, "FE_Solar", 37, {}, {}},
        {49, "FE_Computer", 37, {}, {}},
        {50, "FE_Laser", 37, {}, {}},
        {51, "IG_Build", 69, Icons({0, 57, 58, 59, 60, 61, 62, 202, 204, 205}), {}},
        {52, "IG_Transport", 69, Icons({0, 53, 176, 177, 178, 179}), {}},
        {53, "IG_VehTransport", 69, Icons({0, 51, 176, 177, 178, 179}), {}},
        {54, "IG_DepotTransport", 69, Icons({0, 176, 177, 178, 180}), {}},
        {66, "IG_ReplaceWeapon", 69, Icons({1, 217}), {}},
        {56, "IG_BasicResearch", 69, Icons({0, 75, 76, 77, 78, 79, 80, 81, 97, 126, 127, 128}), {}},
        {57, "IG_OptoResearch", 69, Icons({0, 85, 86, 89, 91, 92, 93, 94, 95, 96, 138, 139, 140}), {}},
        {58, "IG_BioResearch", 69, Icons({0, 82, 83, 84, 87, 144, 145, 146}), {}},
        {59,
         "IG_WeaponResearch",
         69,
         Icons({0, 90, 101, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 129, 130, 131}),
         {}},
        {60, "IG_TimeResearch", 69, Icons({0, 106, 107, 108, 109, 110, 141, 142, 143}), {}},
        {61, "IG_CompResearch", 69, Icons({0, 88, 111, 112, 113, 114, 115, 135, 136, 137}), {}},
        {62, "IG_SibResearch", 69, Icons({0, 98, 99, 100, 102, 103, 104, 105, 132, 133, 134}), {}},
        {64, "IG_BuildFort", 69, Icons({0, 68, 69, 70}), {}},
        {63, "IG_BuildPowerPlant", 69, Icons({0, 63, 64, 65, 66, 67}), {}},
        {55, "IG_UpgradeLab", 69, Icons({0, 160, 161, 162, 163, 164, 165}), {}},
        {65, "IG_FactoryAddExt", 69, Icons({0, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175}), {}},
    }};
}

// Null for an id that is not in the table. The pointer goes into the constant table, so it stays
// good and is not to be freed.
const TObjectCategory* CategoryOf(int32_t id) {
    const int32_t row = FindCategory(id);
    return row < 0 ? nullptr : &ObjectCategoryTable[static_cast<size_t>(row)];
}

// Reads one decimal integer field of a layout line from `at` on, passing over the blanks before it.
bool LayoutField(std::string_view line, size_t& at, int32_t& value) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // The field runs to the next blank or tab, and `at` is left there, so calls in a row read one
    // field after another. What follows the last number is still there for the caller to take as
    // the name.
    const size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    try {
        // A conversion error becomes false, so that the caller can report it with its line number.
        // The value is then left as it was, but `at` has already moved past the field.
        value = core::IntFromText(line.substr(start, at - start));
    } catch (const core::ConversionError&) {
        return false;
    }
    return true;
}

}  // namespace

// The one table here that changes at run time. Rows are overwritten in place and never moved, so
// an index from FindIcon stays good across a layout load or a reset.
std::array<TCommandIcon, CommandIconCount> CommandIconTable = InitialIcons();
const std::array<TObjectCategory, ObjectCategoryCount> ObjectCategoryTable = Categories();
// Built from the constant rows and not from CommandIconTable, so it does not depend on the order
// in which these tables are set up.
const std::array<uint8_t, ResearchTechnologyCount + 1> ResearchIconTable = ResearchIcons();

// Gives the index in CommandIconTable, not an ordinal: 2 gives 0 and 3 gives 1. Callers must test
// for -1 before they index with the result.
int32_t FindIcon(int32_t ordinal) {
    for (size_t i = 0; i < CommandIconTable.size(); ++i)
        if (CommandIconTable[i].ordinal == ordinal) return static_cast<int32_t>(i);
    return -1;
}

// The first match wins. "Infect" is the name of both ordinal 34 and ordinal 199, and the lookup
// gives the row of 34.
int32_t FindIconByName(std::string_view name) {
    for (size_t i = 0; i < CommandIconTable.size(); ++i)
        if (platform::EqualsFolded(CommandIconTable[i].name, name)) return static_cast<int32_t>(i);
    return -1;
}

// An unknown ordinal and an icon without a technology both give 0, so the result does not tell
// them apart. Ordinal 75 gives 35.
int32_t GetIconTech(int32_t ordinal) {
    const int32_t index = FindIcon(ordinal);
    return index < 0 ? 0 : CommandIconTable[static_cast<size_t>(index)].technology;
}

// The way back from GetIconTech: technology 35 gives ordinal 75. Numbers outside the table give 0
// like an empty slot, and 0 is also the ordinal of IconGroupCancel, so a caller has to know that
// its technology is a real one.
uint8_t ResearchSlotIcon(int32_t technology) {
    if (technology < 0 || technology > ResearchTechnologyCount) return 0;
    return ResearchIconTable[static_cast<size_t>(technology)];
}

// The value is cleared even when the icon is hidden, so nothing from an earlier use of the same
// state is left in it.
void MakeIconState(bool flag, TIconState& state) {
    state.state = flag ? IconStateKind::Normal : IconStateKind::Hidden;
    state.value = 0;
}

// The value is stored whether or not the icon is shown.
void MakeIconStateValue(bool flag, uint8_t value, TIconState& state) {
    state.state = flag ? IconStateKind::Normal : IconStateKind::Hidden;
    state.value = value;
}

// One common bit is enough to show the icon: 6 and 3 share bit 2, while 4 and 3 share none and
// hide it. Unlike the two functions above, this one leaves the value as the caller had it.
void MakeIconStateMask(uint32_t a, uint32_t b, TIconState& state) {
    state.state = (a & b) != 0 ? IconStateKind::Normal : IconStateKind::Hidden;
}

// The result is a building kind as ObjectCategory takes it, not a category id. The ordinals 160 to
// 175 lie in the same order as the kinds 10 to 25: FE_Track, 166, gives kind 16, which
// ObjectCategory turns into category 41, also FE_Track. The two functions have to be kept in step
// when a building is added.
int32_t IconToBuildingKind(int32_t ordinal, bool must) {
    switch (ordinal) {
        case 57: return 0;   // B_Depot
        case 58: return 2;   // B_WorkShop
        case 59: return 4;   // B_Armoury
        case 60: return 6;   // B_BasicLab
        case 61: return 36;  // B_RemoteCT
        case 62: return 34;  // B_Teleport
        case 63: return 27;  // B_PowerPlantSolar
        case 64: return 26;  // B_PowerPlantOil
        case 65: return 28;  // B_PowerPlantAldurium
        case 66: return 29;  // B_OilDrillingTower
        case 67: return 30;  // B_AlduriumMine
        case 68: return 31;  // B_BWorks
        case 69: return 32;  // B_Bunker
        case 70: return 33;  // B_Turret
        case 71: return 37;  // BuildBehemoth
        default: break;
    }
    // The lab modules and the factory extensions.
    if (ordinal >= 160 && ordinal <= 175) return ordinal - 150;
    // With `must` set, an icon that builds nothing is an error; without it, the caller gets -1 and
    // has to test for it, since kind 0 is a real building.
    if (must) throw platform::Error("Icon IT_xxx is not building");
    return -1;
}

// Gives the row, not the id: 9 is found in row 11, and 11 in row 10. An unknown id gives -1.
int32_t FindCategory(int32_t id) {
    for (size_t i = 0; i < ObjectCategoryTable.size(); ++i)
        if (ObjectCategoryTable[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

// Climbs from `a` through its parents until it meets `b`. For 13 and 10 it passes 13, 12 and 10
// and gives true; the other way round it goes from 10 to the root and gives false. A category
// counts as being itself.
bool CategoryIsA(int32_t a, int32_t b) {
    // Every chain reaches the root within the tree's size; the bound keeps a broken link from looping.
    for (int32_t step = 0; step <= ObjectCategoryCount; ++step) {
        const TObjectCategory* category = CategoryOf(a);
        // The root is tested before the comparison, so asking whether something is the root gives
        // false, even for the root itself. An id that is not in the table ends the climb in the
        // same way.
        if (!category || a == RootCategory) return false;
        if (a == b) return true;
        a = category->parent;
    }
    return false;
}

// Joins the icons of a category with those handed down by each category above it. Warehouse, 13,
// has none of its own, but gets 3, 181, 198 and 236 from Depot and the whole Building set from 10.
// An unknown id gives an empty set.
IconSet GetCategoryIcons(int32_t id) {
    const TObjectCategory* category = CategoryOf(id);
    if (!category) return {};
    if (id == RootCategory) return category->inheritedIcons;
    // Taken once, for the starting category alone; the loop adds only the inherited column of the
    // rows it passes. Taking the own column inside the loop would give Depot's icon 43 to
    // Warehouse.
    IconSet icons = category->ownIcons;
    for (int32_t step = 0; step <= ObjectCategoryCount && category; ++step) {
        icons |= category->inheritedIcons;
        // The root is its own parent, so without this stop the loop would read the root again
        // until the step limit.
        if (category->id == RootCategory) break;
        category = CategoryOf(category->parent);
    }
    return icons;
}

// The flags are tried in the order vehicle, human, building, and the first one set decides; the
// numbers that belong to the others are then ignored. An unknown human class still counts as a
// plain Human, 1, but an unknown building kind falls to 0, None, and not to the general Building,
// 10.
uint8_t ObjectCategory(bool vehicle, bool human, bool building, int32_t buildingKind, int32_t humanClass) {
    if (vehicle) return 9;
    if (human) {
        switch (humanClass) {
            case 1: return 2;    // Soldier
            case 2: return 7;    // Engineer
            case 3: return 5;    // Mechanic
            case 4: return 6;    // Scientist
            case 5: return 3;    // Sniper
            case 9: return 4;    // zzz
            case 11: return 11;  // Noble
            case 16: return 8;   // Apeman Engineer
            default: return 1;   // Human
        }
    }
    if (building) {
        // The kinds 0 to 8 lie in the same order as the categories 12 to 20: kind 1 gives 13,
        // Warehouse.
        if (buildingKind >= 0 && buildingKind <= 8) return static_cast<uint8_t>(buildingKind + 12);
        // The factory extensions, shifted in the same way: kind 16 gives 41, FE_Track, and kind 25
        // gives 50, FE_Laser.
        if (buildingKind >= 16 && buildingKind <= 25) return static_cast<uint8_t>(buildingKind + 25);
        switch (buildingKind) {
            case 26: return 23;
            case 27: return 22;
            case 28: return 24;
            case 29: return 26;
            case 30: return 27;
            case 31: return 29;
            case 32: return 30;
            case 33: return 31;
            case 34: return 34;
            case 35: return 36;
            case 36: return 32;
            case 37: return 40;
            case 38: return 39;
            case 39: return 38;
            default: return 0;  // among them the lab modules 9..15
        }
    }
    return 0;
}

// Takes the category from the object's kind, and passes 0 for the number that the chosen branch
// does not read. A null object and any other kind of object give 0, the None category.
uint8_t GetObjectCategory(const world::tmapobject* object) {
    if (!object) return 0;
    switch (object->kind) {
        case world::ObjectKind::Human: return ObjectCategory(false, true, false, 0, world::HumanClassOf(object));
        case world::ObjectKind::Vehicle: return 9;
        case world::ObjectKind::Building:
            return ObjectCategory(false, false, true, world::ObjectBuildingKind(object), 0);
        default: return 0;
    }
}

// Each line holds a position, a half flag, a picture number and then the icon's name. The table is
// not cleared first, so an icon that the file does not name keeps what it had; call
// ResetCommandIcons before loading another layout if that is not wanted. When a name comes twice,
// the later line wins.
void LoadButtonLayout() {
    UITextReader reader(ButtonsFileName);
    while (!reader.AtEnd()) {
        const std::string line = reader.Line();
        if (TrimUILine(line).empty()) continue;
        size_t at = 0;
        int32_t position = 0, half = 0, picture = 0;
        // The three numbers are checked before the name, so a bad number is reported even on a
        // line whose name is unknown.
        if (!LayoutField(line, at, position) || !LayoutField(line, at, half) || !LayoutField(line, at, picture))
            reader.Fail(reader.LineNumber(), "the position, half flag and picture number of a button");
        const int32_t index = FindIconByName(TrimUILine(std::string_view(line).substr(at)));
        // A name that is not in the table is passed over without an error.
        if (index < 0) continue;
        TCommandIcon& entry = CommandIconTable[static_cast<size_t>(index)];
        // Worked out in 64 bits and kept to 32 as the table holds them, so that no position in the file overflows.
        const int64_t cell = int64_t{position} - 1;
        // Positions count from 1, three to a row, in cells of 36 pixels. Position 5 is cell 4:
        // column 1 and row 1, so x is 36 and y is 36. Half flag 2 means the right half of the cell
        // and moves x on to 54.
        entry.x = static_cast<int32_t>(cell % 3 * 36 + (half == 2 ? 18 : 0));
        // The division has to come first, as it drops the column: cell 4 gives row 1 and so 36,
        // whereas 4 * 12 would give 48.
        entry.y = static_cast<int32_t>(cell / 3 * 36);
        // Any flag but 0 makes the button half as wide; only 2 also moves it, so 1 is the left
        // half. The height stays that of a full cell.
        entry.width = half != 0 ? 18 : 36;
        entry.height = 36;
        entry.pictureNumber = picture;
        entry.state.state = IconStateKind::Normal;
    }
}

// Drops the positions, sizes, pictures and states that a layout has set, so LoadButtonLayout has
// to run again before the icons have places. The research and category tables are constant and
// need no reset.
void ResetCommandIcons() {
    CommandIconTable = InitialIcons();
}

}  // namespace shell
