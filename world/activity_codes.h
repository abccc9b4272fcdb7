// The activity codes: every object has at most one current activity, a numbered timed action whose length is
// `activityValue1` and whose step counter is `activityValue2`. The object tick advances the counter and runs the
// step of the code; the activity completes when the counter reaches the length. The world and the simulation share
// these numbers.
#pragma once

#include <cstdint>

namespace world {

using ActivityCode = uint32_t;

inline constexpr ActivityCode actIdle = 0;
// 1..6: a step to the next hex, by the move code of the plan.
inline constexpr ActivityCode actStep = 1;
inline constexpr ActivityCode actStepLast = 6;
inline constexpr ActivityCode actTurnLeft = 7;
inline constexpr ActivityCode actTurnRight = 8;
inline constexpr ActivityCode actWait = 9;
inline constexpr ActivityCode actSwitchRunning = 10;
inline constexpr ActivityCode actAnimate = 11;
inline constexpr ActivityCode actTakeOff = 12;
inline constexpr ActivityCode actLand = 13;
inline constexpr ActivityCode actHeal = 14;
inline constexpr ActivityCode actRepairVehicle = 15;
inline constexpr ActivityCode actStandUp = 16;
inline constexpr ActivityCode actLieDown = 17;
inline constexpr ActivityCode actUnderConstruction = 18;
inline constexpr ActivityCode actConstruct = 19;
inline constexpr ActivityCode actRepairBuilding = 20;
inline constexpr ActivityCode actArrive = 21;
inline constexpr ActivityCode actRetrain = 22;
inline constexpr ActivityCode actProduce = 23;
inline constexpr ActivityCode actDeliverVehicle = 24;
inline constexpr ActivityCode actRollOut = 25;
inline constexpr ActivityCode actResearch = 26;
inline constexpr ActivityCode actMine = 27;
inline constexpr ActivityCode actGenerate = 28;
inline constexpr ActivityCode actBroken = 29;
inline constexpr ActivityCode actPaused = 30;
inline constexpr ActivityCode actGenerateIdle = 31;
inline constexpr ActivityCode actAim = 32;
inline constexpr ActivityCode actAimTurnLeft = 33;
inline constexpr ActivityCode actAimTurnRight = 34;
inline constexpr ActivityCode actTame = 35;
inline constexpr ActivityCode actCapture = 36;
inline constexpr ActivityCode actAwaitWeapon = 37;
inline constexpr ActivityCode actLink = 38;
inline constexpr ActivityCode actBulldoze = 39;
inline constexpr ActivityCode actBulldozeReload = 40;
inline constexpr ActivityCode actPlaceCharge = 41;
inline constexpr ActivityCode actCamouflage = 42;
inline constexpr ActivityCode actHide = 43;
inline constexpr ActivityCode actHack = 44;
inline constexpr ActivityCode actTeleported = 45;
inline constexpr ActivityCode actTeleport = 46;
inline constexpr ActivityCode actContaminate = 47;
inline constexpr ActivityCode actTeleportRecharge = 48;
inline constexpr ActivityCode actNoFuel = 49;
inline constexpr ActivityCode actDismantle = 50;
inline constexpr ActivityCode actRecycleEnter = 51;
inline constexpr ActivityCode actRecycle = 52;
inline constexpr ActivityCode actBehemothBirth = 53;
inline constexpr ActivityCode actStudyPlan = 54;
inline constexpr ActivityCode actRocketLaunch = 55;
inline constexpr ActivityCode actEonEntered = 56;
inline constexpr ActivityCode actMaterialize = 57;
inline constexpr ActivityCode actHeld = 58;
inline constexpr ActivityCode actRecycled = 59;
inline constexpr ActivityCode actWaitMaterial = 60;
// The highest valid code; the object tick resets anything above it to idle.
inline constexpr ActivityCode actLast = actWaitMaterial;

// The mount's phases of actAnimate: lying down, lying, getting up.
inline constexpr uint32_t MountLowering = 11;
inline constexpr uint32_t MountLying = 12;
inline constexpr uint32_t MountRaising = 13;

}  // namespace world
