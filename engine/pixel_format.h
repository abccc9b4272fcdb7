// 16-bit screen pixels and 8-bit colour channels.
//   5-6-5: red bits 15-11, green bits 10-5, blue bits 4-0.
//   5-5-5: bit 15 clear, red bits 14-10, green bits 9-5, blue bits 4-0.
// A channel taken from a pixel keeps its significant bits at the top of the byte with zeros below (no widening).
// A colour reference is 0x00BBGGRR: red in the low byte; the top byte is ignored on input and 0 on output.
#pragma once

#include <cstdint>

namespace engine {

// The screen's pixel format: true for 5-6-5, false for 5-5-5. False at start; the display sets it when it creates
// the primary surface. Every routine whose name does not name a format reads it at each call.
extern bool ScreenIs565;

inline uint16_t RGBTo565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint16_t RGBTo555(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
inline void Pixel565ToRGB(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = static_cast<uint8_t>((p >> 11) << 3);
    g = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    b = static_cast<uint8_t>((p & 31) << 3);
}
inline void Pixel555ToRGB(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = static_cast<uint8_t>(((p >> 10) & 31) << 3);
    g = static_cast<uint8_t>(((p >> 5) & 31) << 3);
    b = static_cast<uint8_t>((p & 31) << 3);
}

inline uint16_t RGBToPixel(uint8_t r, uint8_t g, uint8_t b) {
    return ScreenIs565 ? RGBTo565(r, g, b) : RGBTo555(r, g, b);
}
inline void PixelToRGB(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
    if (ScreenIs565)
        Pixel565ToRGB(p, r, g, b);
    else
        Pixel555ToRGB(p, r, g, b);
}

inline uint32_t MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(g) << 8) | r;
}
inline void ColorRefToRGB(uint32_t colorRef, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = static_cast<uint8_t>(colorRef);
    g = static_cast<uint8_t>(colorRef >> 8);
    b = static_cast<uint8_t>(colorRef >> 16);
}
inline uint16_t ColorRefToPixel(uint32_t colorRef) {
    return RGBToPixel(static_cast<uint8_t>(colorRef), static_cast<uint8_t>(colorRef >> 8),
                      static_cast<uint8_t>(colorRef >> 16));
}
inline uint32_t PixelToColorRef(uint16_t p) {
    uint8_t r, g, b;
    PixelToRGB(p, r, g, b);
    return MakeColorRef(r, g, b);
}

// Each channel is clamped to 0..255, rounded to the nearest integer (halves to even) and cut to the format's bits.
// A channel that is not a number counts as 0.
uint16_t RealRGBToPixel(double r, double g, double b);

// The names under which the face-portrait code calls the same operations.
inline void UnpackColorRef(uint32_t colorRef, uint8_t& r, uint8_t& g, uint8_t& b) {
    ColorRefToRGB(colorRef, r, g, b);
}
inline uint16_t PackScreenPixel(uint8_t r, uint8_t g, uint8_t b) {
    return RGBToPixel(r, g, b);
}
inline uint32_t PackColorRef(uint8_t r, uint8_t g, uint8_t b) {
    return MakeColorRef(r, g, b);
}

// Hue in degrees 0..359, saturation and value in percent 0..100; every rounding goes to the nearest, halves to even.
void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, uint16_t& hue, uint16_t& saturation, uint16_t& value);
// Saturation and value are taken as percentages; outside 0..100 the channels keep the low byte of what they give.
void HSVToRGB(uint16_t hue, uint16_t saturation, uint16_t value, uint8_t& r, uint8_t& g, uint8_t& b);

}  // namespace engine
