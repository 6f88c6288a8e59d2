// The built-in pictures as one table (pictures.def): name, file size,
// picture size and key colour.
#pragma once

#include <cstdint>

// The colour that shows the background through a picture.
struct KeyColour {
    bool keyed;  // false: the picture is opaque
    uint8_t red, green, blue;
};
constexpr KeyColour KEY_NONE{false, 0, 0, 0};
constexpr KeyColour KEY_BLACK{true, 0, 0, 0};
constexpr KeyColour KEY_CYAN{true, 8, 219, 255};
constexpr KeyColour KEY_WHITE{true, 255, 255, 255};

struct PictureInfo {
    const char* name;
    unsigned bytes;     // the BMP file's size
    int w, h, bits;
    KeyColour key;
};

// All 18 pictures, the 17 of the game first and the icon last.
constexpr PictureInfo PICTURE_INFO[] = {
#define PICTURE(name, bytes, w, h, bits, key) {#name, bytes, w, h, bits, key},
#include "pictures.def"
#undef PICTURE
};
