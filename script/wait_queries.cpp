#include "script/wait_queries.h"

namespace zorl {

namespace {

WaitQueries neutralQueries;
WaitQueries* installed = &neutralQueries;

}  // namespace

WaitQueries& ScriptWaitQueries() {
    return *installed;
}

void SetWaitQueries(WaitQueries* queries) {
    installed = queries != nullptr ? queries : &neutralQueries;
}

}  // namespace zorl
