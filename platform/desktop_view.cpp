// Whole-number scaling of the game's picture: see desktop_view.h.
#include "desktop_view.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// Works out the size and place of the enlarged picture and does the pixel work of drawing it. A
// caller takes a Placement from centred_placement and a table from build_palette, asks
// changed_bands which rows differ, and passes each band to scale_rows. Nothing is kept here
// between calls: the table, the copy of what was shown and the row flags belong to the caller. The
// table holds pixels of one output format, so a target with another format needs it rebuilt first.
int window_scale(int w, int h, int desk_w, int desk_h)
{
    // For 320x240 on 1920x1080 this is min(6, 1032 / 240 = 4), so 4.
    const int scale = std::min(desk_w / w, (desk_h - DESKTOP_ALLOWANCE) / h);
    return std::max(scale, MIN_WINDOW_SCALE);
}

bool driver_has_windows(const char* driver)
{
    static constexpr const char* WINDOWED[] = {"x11", "wayland", "windows", "windib", "directx", "cocoa",
                                               "quartz", "dummy"};
    for (const char* name : WINDOWED) {
        if (strcasecmp(driver, name) == 0) {
            return true;
        }
    }
    return false;
}

bool starts_fullscreen(const char* driver, int w, int h, int desk_w, int desk_h)
{
    if (!driver_has_windows(driver)) {
        return true;
    }
    // An unknown size of 0 would also pass the handheld test below, so it must be ruled out.
    const bool known = desk_w > 0 && desk_h > 0;
    const bool handheld_size = desk_w <= HANDHELD_MAX_W && desk_h <= HANDHELD_MAX_H;
    return known && (handheld_size || desk_w < w * MIN_WINDOW_SCALE || desk_h < h * MIN_WINDOW_SCALE + DESKTOP_ALLOWANCE);
}

Placement centred_placement(int w, int h, int out_w, int out_h)
{
    const int scale = std::min(out_w / w, out_h / h);
    if (scale < 1) {
        return {0, 0, 0};
    }
    // A 320x240 picture in 1000x700 gets scale 2 and the corner (180, 110).
    return {scale, (out_w - w * scale) / 2, (out_h - h * scale) / 2};
}

uint8_t expand5(unsigned v)
{
    // 31 becomes 248 | 7 = 255 and 0 stays 0, so full white and black survive.
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

uint8_t expand6(unsigned v)
{
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

void build_palette(uint32_t* lut, const SDL_PixelFormat* out)
{
    for (unsigned v = 0; v < 65536; ++v) {
        lut[v] = SDL_MapRGB(const_cast<SDL_PixelFormat*>(out), expand5(v >> 11), expand6((v >> 5) & 0x3F),
                            expand5(v & 0x1F));
    }
}

int changed_bands(uint16_t* shown, const SDL_Surface* picture, Band* bands, bool* drawn)
{
    // Up to this many unchanged rows between two changed ones join their bands.
    constexpr int JOIN_GAP = 8;
    const size_t row_bytes = static_cast<size_t>(picture->w) * sizeof(uint16_t);
    int count = 0;
    for (int y = 0; y < picture->h; ++y) {
        if (drawn != nullptr) {
            if (!drawn[y]) {
                continue;
            }
            drawn[y] = false;
        }
        const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
        uint16_t* seen = shown + static_cast<size_t>(y) * picture->w;
        if (std::memcmp(seen, row, row_bytes) == 0) {
            continue;
        }
        std::memcpy(seen, row, row_bytes);
        // y1 is one past the band's last row, so the difference counts the unchanged rows between:
        // after a band ending with row 3, row 12 still joins and row 13 starts another. Once
        // MAX_BANDS are in use the last one grows across any gap, which keeps bands from
        // overflowing.
        if (count > 0 && (y - bands[count - 1].y1 <= JOIN_GAP || count == MAX_BANDS)) {
            bands[count - 1].y1 = y + 1;
        } else {
            bands[count++] = {y, y + 1};
        }
    }
    return count;
}

void scale_picture(const SDL_Surface* src, SDL_Surface* dst, const uint32_t* lut, Placement at)
{
    scale_rows(src, dst, lut, at, {0, src->h});
}

void scale_rows(const SDL_Surface* src, SDL_Surface* dst, const uint32_t* lut, Placement at, Band band)
{
    const int w = src->w;
    const size_t row_bytes = static_cast<size_t>(w) * at.scale * sizeof(uint32_t);
    auto* out = static_cast<uint8_t*>(dst->pixels) + (at.y + band.y0 * at.scale) * dst->pitch + at.x * 4;
    for (int y = band.y0; y < band.y1; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch);
        auto* first = reinterpret_cast<uint32_t*>(out);
        uint32_t* d = first;
        for (int x = 0; x < w; ++x) {
            const uint32_t pixel = lut[in[x]];
            for (int k = 0; k < at.scale; ++k) {
                *d++ = pixel;
            }
        }
        // first stays on the block's top line while out moves on, ending at the next block's top.
        out += dst->pitch;
        // The other lines of the block are copies of the first.
        for (int k = 1; k < at.scale; ++k) {
            std::memcpy(out, first, row_bytes);
            out += dst->pitch;
        }
    }
}
