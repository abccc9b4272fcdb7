// The layout checks of the multiplayer forms' tests: every control of a form or panel lies inside it, and the
// controls of one line of a panel stand apart.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/dx_control.h"

namespace net::layout_checks {

// Each child of `holder` that has a width (and, with `shownOnly`, is visible) lies inside it: a child's place is in
// its holder's coordinates.
inline void ExpectChildrenInside(const shell::TDXControl& holder, bool shownOnly) {
    SCOPED_TRACE(holder.name);
    EXPECT_GT(holder.width, 0);
    for (const shell::TDXControl* child : holder.children) {
        if ((shownOnly && !child->visible) || child->width == 0) continue;
        EXPECT_GE(child->left, 0) << child->name;
        EXPECT_GE(child->top, 0) << child->name;
        EXPECT_LE(child->Right(), holder.width) << child->name;
        EXPECT_LE(child->Bottom(), holder.height) << child->name;
    }
}

// No two of the shown controls (of one holder) overlap.
inline void ExpectApart(const std::vector<const shell::TDXControl*>& controls) {
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const shell::TDXControl* a = controls[i];
            const shell::TDXControl* b = controls[j];
            if (!a->visible || !b->visible || a->width == 0 || b->width == 0) continue;
            const bool apart =
                a->Right() <= b->left || b->Right() <= a->left || a->Bottom() <= b->top || b->Bottom() <= a->top;
            EXPECT_TRUE(apart) << a->name << " (" << a->left << ", " << a->top << ", " << a->width << " x " << a->height
                               << ") overlaps " << b->name << " (" << b->left << ", " << b->top << ", " << b->width
                               << " x " << b->height << ")";
        }
    }
}

}  // namespace net::layout_checks
