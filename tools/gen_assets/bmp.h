// BMP files as the game embeds them: 24-bit without a palette (pixels at
// byte 54) or 8-bit with a 256-entry palette (pixels at byte 1078); rows
// bottom-up, each padded to 4 bytes.
#pragma once

#include "draw.h"

#include <cstdint>
#include <vector>

struct Rgb8 {
    uint8_t r, g, b;
};

std::vector<uint8_t> bmp24(const Image& im);
// `index` holds one palette index per pixel, top row first; 256 entries.
std::vector<uint8_t> bmp8(int w, int h, const std::vector<uint8_t>& index, const std::vector<Rgb8>& palette);

// Median-cut palette of at most `count` colours for the pixels where `use`
// is true (all pixels when empty), then each such pixel's nearest entry
// plus `first` (so entries below `first` stay free for the caller).
void quantize(const Image& im, const std::vector<bool>& use, int first, int count,
              std::vector<Rgb8>& palette, std::vector<uint8_t>& index);

// Decodes one of our own BMP files back to 24-bit rows (top first).
bool bmp_decode(const std::vector<uint8_t>& file, int& w, int& h, int& bits, std::vector<uint8_t>& rgb);
