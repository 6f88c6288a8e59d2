// The built-in pictures: each BMP file's bytes as one constant array
// gfx_<name>, beside its byte count gfx_<name>_size. gfx.S assembles the
// .bmp files of this folder (made by tools/gen_assets) into the program.
#pragma once

#define PICTURE(name, bytes, ...)                         \
    constexpr unsigned gfx_##name##_size = bytes;         \
    extern "C" const unsigned char gfx_##name[bytes];
#include "pictures.def"
#undef PICTURE
