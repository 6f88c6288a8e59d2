/*
 * Builds PNG files in memory and writes each with a single fwrite. Pixel rows get a leading filter
 * byte, are packed by zlib and are wrapped by chunk, which adds length, type and checksum. Still
 * pictures go through write_png, with surface_rgb first turning an SDL surface into plain bytes;
 * png_write_animation assembles its own chunks and stores the later frames as differences. Both
 * writers call init_crc before their first chunk, because the checksum table is shared and starts
 * out zeroed.
 */
#include "png.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

uint32_t crc_table[256];

// Entry n is the byte n after eight shifts of the bit-reversed CRC-32, so crc can take a whole
// byte per lookup. Filling the table again gives the same values, so repeated calls do no harm.
void init_crc()
{
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        crc_table[n] = c;
    }
}

// Returns the running value without the final inversion, which chunk applies; the default c is the
// start value PNG requires.
uint32_t crc(const uint8_t* data, size_t len, uint32_t c = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < len; ++i) {
        c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c;
}

// PNG numbers are big-endian whatever the host: 0x01020304 is appended as 01 02 03 04.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length field counts the data alone, while the checksum covers the type and the data, hence
// the joined body. type must have at least four characters, and empty data is fine, as for IEND.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

namespace {

// channels 3: RGB, 4: RGBA.
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int channels)
{
    init_crc();
    // Raw scanlines, each led by filter byte 0.
    std::vector<uint8_t> raw;
    const size_t stride = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<long>(y * stride),
                   rgb.begin() + static_cast<long>((y + 1) * stride));
    }
    // packed goes into compress2 as the room available and comes back as the bytes used, so z has
    // to be cut down to it afterwards.
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(packed);
    if (compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    z.resize(packed);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    // Eight bits per channel, then colour type 6 for RGBA or 2 for RGB; the zeros are the standard
    // compression, the standard filter set and no interlacing.
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    // The file is opened only after packing has succeeded, so a zlib failure leaves an existing
    // file untouched.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the test so that the file is closed even after a short write; its
    // result counts because buffered bytes may fail only at that point.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool png_write_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb)
{
    return write_png(path, width, height, rgb, 3);
}

bool png_write_rgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    return write_png(path, width, height, rgba, 4);
}

std::vector<uint8_t> surface_rgb(SDL_Surface* s)
{
    const int bpp = s->format->BytesPerPixel;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 3);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint32 pixel = 0;
            switch (bpp) {
            case 1: pixel = row[x]; break;
            case 2: {
                uint16_t v;
                // Copied instead of read through a cast pointer, which keeps the access valid at
                // any alignment.
                std::memcpy(&v, row + x * 2, sizeof v);
                pixel = v;
                break;
            }
            case 3: {
                const uint8_t* p = row + x * 3;
                // Three-byte pixels have no integer type to copy into, so the value is put
                // together in the host's byte order, as SDL_GetRGB expects.
                pixel = SDL_BYTEORDER == SDL_BIG_ENDIAN ? (p[0] << 16) | (p[1] << 8) | p[2]
                                                        : p[0] | (p[1] << 8) | (p[2] << 16);
                break;
            }
            default: std::memcpy(&pixel, row + x * 4, sizeof pixel); break;
            }
            Uint8 red = 0;
            Uint8 green = 0;
            Uint8 blue = 0;
            // The surface's format decodes the value, so a one-byte pixel is looked up in the
            // palette.
            SDL_GetRGB(pixel, s->format, &red, &green, &blue);
            rgb.insert(rgb.end(), {red, green, blue});
        }
    }
    SDL_UnlockSurface(s);
    return rgb;
}

bool png_write_surface(const std::string& path, SDL_Surface* s)
{
    return png_write_rgb(path, s->w, s->h, surface_rgb(s));
}

namespace {

// An empty result means failure; a zlib stream has a header even for empty input, so success is
// never empty.
std::vector<uint8_t> packed(const std::vector<uint8_t>& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    z.resize(size);
    return z;
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

bool png_write_animation(const std::string& path, int width, int height,
                         const std::vector<std::vector<uint8_t>>& frames, int frame_ms)
{
    if (frames.empty()) {
        return false;
    }
    init_crc();
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    std::vector<uint8_t> actl;
    put32(actl, static_cast<uint32_t>(frames.size()));
    put32(actl, 0);  // plays for ever
    chunk(out, "acTL", actl);
    // One counter numbers the fcTL and fdAT chunks together, and IDAT takes no number: three
    // frames give fcTL 0, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
    uint32_t sequence = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        // Each frame after the first is the box of pixels that changed,
        // the rest of the box see-through and laid over the frame before.
        int left = 0;
        int top = 0;
        int right = width - 1;
        int bottom = height - 1;
        if (f > 0) {
            // The box starts inside out, so the first changed pixel sets all four sides, and right
            // is still -1 if no pixel differs.
            left = width;
            top = height;
            right = -1;
            bottom = -1;
            for (size_t i = 0; i < pixels; ++i) {
                if (std::memcmp(&frames[f][i * 3], &frames[f - 1][i * 3], 3) != 0) {
                    const int x = static_cast<int>(i % static_cast<size_t>(width));
                    const int y = static_cast<int>(i / static_cast<size_t>(width));
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            if (right < 0) {
                left = right = top = bottom = 0;  // nothing changed: one see-through pixel
            }
        }
        std::vector<uint8_t> raw;
        for (int y = top; y <= bottom; ++y) {
            raw.push_back(0);
            for (int x = left; x <= right; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                const uint8_t* p = &frames[f][i * 3];
                // Comparing with the previous input frame is enough because each frame stays on
                // the canvas, which therefore shows exactly that frame. Unchanged pixels become
                // four zero bytes, which also pack well.
                const bool same = f > 0 && std::memcmp(p, &frames[f - 1][i * 3], 3) == 0;
                raw.insert(raw.end(), {same ? uint8_t{0} : p[0], same ? uint8_t{0} : p[1], same ? uint8_t{0} : p[2],
                                       same ? uint8_t{0} : uint8_t{255}});
            }
        }
        std::vector<uint8_t> fctl;
        put32(fctl, sequence++);
        // Both edges belong to the box, so columns 10 to 12 give a width of 3.
        put32(fctl, static_cast<uint32_t>(right - left + 1));
        put32(fctl, static_cast<uint32_t>(bottom - top + 1));
        put32(fctl, static_cast<uint32_t>(left));
        put32(fctl, static_cast<uint32_t>(top));
        // The delay is a fraction of a second, frame_ms over 1000: 160 means 0.16 s. Both halves
        // are 16-bit fields, so frame_ms must not exceed 65535.
        put16(fctl, static_cast<uint16_t>(frame_ms));
        put16(fctl, 1000);
        fctl.insert(fctl.end(), {0, static_cast<uint8_t>(f == 0 ? 0 : 1)});  // keep; source, then over
        chunk(out, "fcTL", fctl);
        const std::vector<uint8_t> z = packed(raw);
        if (z.empty()) {
            return false;
        }
        // The first frame covers the whole canvas and goes into IDAT, so a viewer that knows
        // nothing of animation still shows it as a still picture.
        if (f == 0) {
            chunk(out, "IDAT", z);
        } else {
            std::vector<uint8_t> fdat;
            put32(fdat, sequence++);
            fdat.insert(fdat.end(), z.begin(), z.end());
            chunk(out, "fdAT", fdat);
        }
    }
    chunk(out, "IEND", {});
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}
