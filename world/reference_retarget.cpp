/*
 * Walks the object table once and rewrites each placed object's pointers from one object to
 * another, or clears them. Plain pointer fields are swapped in the main loop, while tamer, post
 * and orders go through two helpers with their own exceptions.
 */
#include "world/reference_retarget.h"

#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/world_hooks.h"

namespace world {

namespace {

bool LetterIn(std::string_view letters, uint8_t letter) {
    return letters.find(static_cast<char>(letter)) != std::string_view::npos;
}

void RetargetTamerAndPost(tclovek& p, tmapobject& a, tmapobject* b) {
    if (p.tamer == &a) {
        // The rider is looked up on a itself, so a non-mastodon or a riderless one falls through;
        // if a still has lives, the tamer then stays a.
        const tvehicle* mastodon = IsMastodon(&a) ? As<tvehicle>(&a) : nullptr;
        tclovek* rider = mastodon != nullptr ? mastodon->driver.get() : nullptr;
        if (b != nullptr && p.humanClass == HumanClass::Tiger) {
            p.tamer = b;
        } else if (rider != nullptr && a.lives > 0 && rider->lives > 0) {
            p.tamer = rider;
        } else if (a.lives <= 0) {
            p.tamer = nullptr;
            CurrentWorldHooks().recolor_object(&p);
        }
    }
    // A postX of -1 marks postY as an object number instead of a coordinate, so both fields must
    // change when the post turns into a hex.
    if (p.postX == -1 && p.postY == a.id) {
        if (b != nullptr) {
            p.postY = b->id;
        } else {
            p.postX = p.x;
            p.postY = p.y;
        }
    }
}

void RetargetOrders(tmapobject& p, tmapobject& a, tmapobject* b, std::string_view keepLetters) {
    if (b != nullptr) {
        for (OrderNode* node = p.orders; node != nullptr; node = node->next) {
            if (node->target == &a && !LetterIn(LettersKeepingOldTarget, node->letter)) node->target = b;
        }
        return;
    }
    // Each pass restarts at the head because the deletion changes the list. With keepLetters "E"
    // and orders M, E, M aimed at a, the first M goes and the scan stops at E, leaving the last M.
    for (;;) {
        OrderNode* node = p.orders;
        while (node != nullptr && !(node->target == &a)) node = node->next;
        if (node == nullptr || LetterIn(keepLetters, node->letter)) return;
        DeleteOrder(p, node);
    }
}

}  // namespace

void RetargetReferences(tmapobject* a, tmapobject* b, std::string_view keepLetters) {
    if (a == nullptr || a == b) return;
    for (tmapobject& p : TableObjects()) {
        if (!p.placed) continue;
        if (p.actionTarget == a) p.actionTarget = b;
        if (p.fireTarget == a) p.fireTarget = b;
        if (p.transport == a) p.transport = b;
        if (tclovek* human = As<tclovek>(&p)) {
            if (human->tendedBy == a) human->tendedBy = nullptr;
            RetargetTamerAndPost(*human, *a, b);
        }
        RetargetOrders(p, *a, b, keepLetters);
        if (tvehicle* behemoth = As<tvehicle>(&p); behemoth != nullptr && IsBehemoth(behemoth)) {
            for (int32_t slot = 1; slot <= 9; ++slot) {
                tvehicle* turret = behemoth->turretSlots[slot].get();
                if (turret != nullptr && turret->fireTarget == a) turret->fireTarget = b;
            }
        }
    }
}

}  // namespace world
