#include "script/wait_queries.h"

namespace zorl {

namespace {

WaitQueries neutralQueries;
WaitQueries* installedQueries = &neutralQueries;

}  // namespace

WaitQueries& ScriptWaitQueries() {
    return *installedQueries;
}

void SetWaitQueries(WaitQueries* queries) {
    installedQueries = queries != nullptr ? queries : &neutralQueries;
}

}  // namespace zorl
