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
