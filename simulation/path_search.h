// The shared path search: one search record for the whole run, which the goal painters fill and the search entry
// points run. The record's fields come with the search itself; until then the painters only name it.
#pragma once

namespace sim {

struct tpathsearch;

}  // namespace sim
