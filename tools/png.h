// A small PNG writer (zlib-packed): screenshots, level pictures and contact sheets.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width*height*3 bytes, rows top first.
bool png_write_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// rgba holds width*height*4 bytes, rows top first, alpha last.
bool png_write_rgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// Any SDL surface of 1 to 4 bytes per pixel, as its red, green and blue.
bool png_write_surface(const std::string& path, SDL_Surface* s);

// The surface's red, green and blue, rows top first.
std::vector<uint8_t> surface_rgb(SDL_Surface* s);

// An animated PNG that browsers play: frames of width*height*3 bytes each,
// shown frame_ms apart, looping. After the first, each frame stores only
// the box of pixels that changed.
bool png_write_animation(const std::string& path, int width, int height,
                         const std::vector<std::vector<uint8_t>>& frames, int frame_ms);
