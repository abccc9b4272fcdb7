// The picture piece of the skinned widgets: a TDXImage whose picture is shared through the interface's surface
// cache instead of being its own.
#pragma once

#include <cstdint>
#include <string>

#include "shell/dx_widgets.h"

namespace engine {
class TSurfCache;
}

namespace shell {

// The interface's surface cache, made on first use.
engine::TSurfCache& InterfaceSurfCache();

class TDXImage2 : public TDXImage {
public:
    // Shows the shared blank surface "BlankSurf" until a picture is loaded; fills its background.
    void Init() override;
    // The picture from the surface cache (one user more), giving back the one it had.
    void LoadImage(const std::string& fileName, int32_t colourKey) override;

protected:
    // Gives the cached picture back.
    ~TDXImage2() override;
};

}  // namespace shell
