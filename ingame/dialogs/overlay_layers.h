// The layers laid over the game window that the overlay pass fills: the speaker's portrait, the three frame meters,
// seven dialogue lines on the left and fifteen message lines on the right. Each one draws straight into the back
// surface every frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/layer.h"
#include "engine/rectangle.h"
#include "shell/dx_control.h"

namespace engine {
class TMeter;
}

namespace ingame {

// The base of the overlay layers: it locks its area of the back surface, renders into it and asks for the next
// frame's draw. Hidden, it leaves a placeholder in its place.
class TTopLayer : public shell::TDXControl {
public:
    void Init() override;
    void Draw() override;
    // Draws into the locked area (the control's size); the base draws nothing.
    virtual void Render(engine::TLayer* target);

protected:
    ~TTopLayer() override = default;
};

// Pastes a frame meter's drawing; without a meter it draws nothing.
class TMeterLayer : public TTopLayer {
public:
    void Init() override;
    void Render(engine::TLayer* target) override;

    engine::TMeter* meter = nullptr;

protected:
    ~TMeterLayer() override = default;
};

// One line of coded text over the darkened map under it.
class TTextLayer : public TTopLayer {
public:
    void Init() override;
    void Render(engine::TLayer* target) override;
    // A text other than the current one is kept and measured, and the layer hidden; a text that measures more than
    // one pixel each way makes the layer its width + 10 wide (a right-aligned one at the parent's width - width -
    // 10) and shows it.
    void SetText(const std::u16string& newText);

    bool rightAligned = false;
    std::u16string text;
    engine::Rectangle measured{};

protected:
    ~TTextLayer() override = default;
};

// The speaker's portrait, an 80 x 100 picture of its own.
class TXichtLayer : public TTopLayer {
public:
    static constexpr int32_t PortraitWidth = 80;
    static constexpr int32_t PortraitHeight = 100;
    void Init() override;
    void Done() override;
    void Render(engine::TLayer* target) override;

    engine::TLayer* portrait = nullptr;

protected:
    ~TXichtLayer() override = default;
};

inline constexpr int32_t LeftTextLayerCount = 7;
inline constexpr int32_t RightTextLayerCount = 15;
inline constexpr int32_t MeterLayerCount = 3;

// The layers CreateOverlayLayers made; each reads as none once destroyed (or before any were made).
struct OverlayLayerSet {
    shell::ControlHandle<TXichtLayer> face;
    std::array<shell::ControlHandle<TMeterLayer>, MeterLayerCount> meters;
    std::array<shell::ControlHandle<TTextLayer>, LeftTextLayerCount> left;
    std::array<shell::ControlHandle<TTextLayer>, RightTextLayerCount> right;
};
OverlayLayerSet& OverlayLayers();

// Creates the 26 layers on the game window: "Xicht" shown, the meters "Meter cislo 1".."3", "LTextLayer 1".."7" and
// "RTextLayer 1".."15" hidden. Forgets what the layout of the right layers remembered.
void CreateOverlayLayers(shell::TDXControl* gameWindow);

// Places the right text layers below a panel `offset` pixels high (layer n at top 15n + offset - 5) and measures
// them again after a change of the screen width; each keeps its visibility.
void LayoutRightTextLayers(int32_t offset);

}  // namespace ingame
