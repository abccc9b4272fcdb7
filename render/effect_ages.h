#pragma once
// The drawing's effects that last a number of ticks (warps, laser beams): each tick every one grows a tick older, and
// those that reached their duration leave the list, the last one taking the place of each.
#include <cstddef>
#include <vector>

namespace render {

template <class Effect>
void AgeEffects(std::vector<Effect>& list) {
    for (Effect& e : list) ++e.age;
    for (size_t i = 0; i < list.size();) {
        if (list[i].age >= list[i].duration) {
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace render
