// The built-ins of the waypoint graph: AreaToMatrix turns a painted area into waypoints and the tracks that join
// them, given back as the script value [W, R] (W the waypoints [x, y] in order, R for each waypoint m from the second
// on the row of its links to the waypoints before it, 1 joined, 0 not); WaypointsFromMatrix routes along such a
// value through a list of targets, each a hex [x, y], a hex with a radius [x, y, r] or an area number.
//
// Both work on one waypoint table of at most 30 waypoints: an area with more, a matrix value with more and targets
// beyond the 30th chosen are ignored; the list of track starts holds 180 and ignores any further one. Links a matrix
// value does not give read 0. Tracks are followed on a stack of their own, so any length of track is walked.
#pragma once

namespace zorl {

// Puts the handlers of this family in the game's table.
void InstallWaypointBuiltins();

}  // namespace zorl
