/*
 * Shows pictures shared through one interface-wide cache, releasing the held one on replacement or
 * destruction.
 */
#include "shell/dx_image2.h"

#include <memory>

#include "engine/surf.h"
#include "engine/surf_cache.h"

namespace shell {

engine::TSurfCache& InterfaceSurfCache() {
    static engine::TSurfCache cache;
    return cache;
}

void TDXImage2::Init() {
    // Bypasses TDXImage::Init, so ownPicture stays empty and Done leaves picture for the
    // destructor.
    TDXControl::Init();
    picture = engine::BlankSurf;
    clearBackground = true;
}

void TDXImage2::LoadImage(const std::string& fileName, int32_t colourKey) {
    // Acquired before the old one is released, so reloading a file keeps it in use.
    engine::TSurf* shared = InterfaceSurfCache().Acquire(fileName, colourKey);
    // A surface the cache does not hold (the blank one) is left alone.
    engine::TSurf* previous = picture;
    if (previous) InterfaceSurfCache().Release(previous);
    picture = shared;
    loaded = true;
    Invalidate();
}

TDXImage2::~TDXImage2() {
    engine::TSurf* held = picture;
    if (held) InterfaceSurfCache().Release(held);
}

}  // namespace shell
