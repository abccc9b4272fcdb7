// The selection panel model: what the command and info panels show of the selection. Main thread only.
#pragma once

namespace world {
struct tmapobject;
}

namespace ingame {

// The lists of the factory panel's choices (chassis, engines, controls, weapons) for the building, which becomes
// their owner; nil or anything but a factory leaves them empty.
void UpdateFactoryChoices(world::tmapobject* owner);

}  // namespace ingame
