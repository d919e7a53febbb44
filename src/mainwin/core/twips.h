#pragma once
// Twips (1/1440 inch) and pixels: the program always counts 15 twips to the pixel.

inline constexpr double kTwipsPerPixel = 15.0;

constexpr double px_to_twips(double px) { return px * kTwipsPerPixel; }
constexpr double twips_to_px(double twips) { return twips / kTwipsPerPixel; }
