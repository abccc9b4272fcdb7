/*
 * Reads the environment elements and the names of their sets into DefEnvironments. Two cursors
 * steer the loop: ENVIROMENT_TYPE chooses the element that later keywords write to, and PIC
 * chooses which of its pictures SHAPE and XY_OFF fill. The defined flags tell which element
 * numbers the latest section named, while EnvironmentCount holds the highest of them.
 */
#include "world/rules_environments.h"

#include "platform/error.h"
#include "world/hex_summaries.h"
#include "world/rules_shared_readers.h"

namespace world {

void ReadEnvironmentsSection(RulesReader& reader) {
    RulesSection section(reader, "ENVIROMENTS");
    // Which elements and buildings are obstacles may change: what the walks kept from the hexes no longer holds.
    NoteHexContentChange();
    EnvironmentCount = 0;
    // Only the flag is cleared; the other fields of an element keep their values until a keyword
    // replaces them, so defined has to be checked to know whether an entry is current.
    for (size_t n = 1; n <= MaxEnvironment; ++n) DefEnvironments.element[n].defined = false;
    for (std::string& name : DefEnvironments.setName) name.clear();
    // Values before the first ENVIROMENT_TYPE go to element 1, without marking it defined or
    // raising the count.
    int32_t current = 1;
    int32_t picture = 1;
    // The picture number is checked when it is used, not when PIC reads it, so a bad PIC is
    // reported only once SHAPE or XY_OFF follows. Picture 1 is at index 0.
    auto currentPicture = [&]() -> size_t {
        if (picture < 1 || picture > MaxEnvironmentPicture) section.OutOfRange(picture, 1, MaxEnvironmentPicture);
        return static_cast<size_t>(picture - 1);
    };
    for (;;) {
        const std::string keyword = section.Keyword();
        // Still the previous element while ENVIROMENT_TYPE is handled, hence the separate
        // reference in that branch.
        tdefenviroment& e = DefEnvironments.element[static_cast<size_t>(current)];
        if (keyword == "ENVIROMENT_LABEL") {
            DefEnvironments.label = section.String();
        } else if (keyword == "ENVIROMENT_SYMBOL") {
            DefEnvironments.symbol = section.String();
        } else if (keyword == "ENVIROMENT_TYPE") {
            // The picture number carries over to the new element; a SHAPE before its first PIC
            // goes to the picture chosen last.
            current = section.Int(1, MaxEnvironment);
            if (current > EnvironmentCount) EnvironmentCount = current;
            tdefenviroment& chosen = DefEnvironments.element[static_cast<size_t>(current)];
            chosen.name.clear();
            chosen.set = 0;
            chosen.defined = true;
        } else if (keyword == "ENVIROMENT_SET") {
            const int32_t n = section.Int();
            if (n < 1 || n > MaxEnvironmentSet) {
                reader.Fail("EnvSet out of range " + std::to_string(n) + " in ENVIROMENTS");
            }
            DefEnvironments.setName[static_cast<size_t>(n)] = section.String();
        } else if (keyword == "NAME") {
            e.name = section.String();
        } else if (keyword == "IDENT") {
            e.ident = section.String();
        } else if (keyword == "SYMBOL") {
            e.symbol = section.String();
        } else if (keyword == "SET") {
            e.set = section.SignedByte();
        } else if (keyword == "ZBUFFER") {
            // Takes no value.
        } else if (keyword == "OBSTACLE" || keyword == "NOOBSTACLE") {
            // One branch takes both spellings and stores which one it was. An element with neither
            // keeps the flag it had.
            e.obstacle = keyword == "OBSTACLE";
        } else if (keyword == "GROUND" || keyword == "NOGROUND") {
            e.ground = keyword == "GROUND";
        } else if (keyword == "CAMERA" || keyword == "NOCAMERA") {
            e.camera = keyword == "CAMERA";
        } else if (keyword == "DESTROY" || keyword == "NODESTROY") {
            e.destroyable = keyword == "DESTROY";
        } else if (keyword == "TYPE") {
            const std::string word = section.String();
            // The comparison is exact, including case. Only 2 and 3 are ever assigned here.
            if (word == "Single_tree") {
                e.type = 2;
            } else if (word == "Boulder") {
                e.type = 3;
            } else {
                // An end mark is shown as an empty word, so that the mark itself does not get into
                // the message.
                throw platform::Error("unknow enviroment type " + (core::IsEndMark(word) ? std::string() : word));
            }
        } else if (keyword == "COUNT") {
            e.count = section.Int();
        } else if (keyword == "ANIM_COUNT") {
            e.animCount = section.Int();
        } else if (keyword == "PIC") {
            picture = section.Int();
        } else if (keyword == "SHAPE") {
            // Fetched first, so that a bad picture number is reported before the hex list is read.
            const size_t p = currentPicture();
            e.pictureShape[p] = ReadHexList(section);
        } else if (keyword == "XY_OFF") {
            const size_t p = currentPicture();
            // Separate statements fix the reading order: the first number goes to [0], the second
            // to [1].
            e.pictureOffset[p][0] = section.Int();
            e.pictureOffset[p][1] = section.Int();
        } else if (keyword == "FIRMNESS_RANGE") {
            // Both ends are stored as read; their order is not checked.
            e.firmnessRange[0] = section.Int();
            e.firmnessRange[1] = section.Int();
        } else if (keyword == "BRANCH_FIRMNESS_RANGE") {
            e.branchFirmnessRange[0] = section.Int();
            e.branchFirmnessRange[1] = section.Int();
        } else if (keyword == "END_OF_ENVIROMENTS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
