/*
 * Empties the per-side summaries for the next refill.
 */
#include "world/side_summary.h"

namespace world {

void ClearSideSummary() {
    SideSummary.Fill(SideSummaryRecord{});
    // Must match the doubleLasers lists, now empty.
    SideSummaryAnyLaser = false;
}

}  // namespace world
