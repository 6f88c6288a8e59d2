/*
 * Writes pictures as uncompressed BMP bytes, in 24 bits or with a 256-colour palette, and reads
 * such files back. The two writers share one header and one layout: rows run from the bottom up,
 * blue comes first and each row is padded to four bytes; bmp_decode undoes this and returns RGB
 * rows from the top down. quantize prepares the palette and indices that bmp8 stores, and keeps
 * the entries before `first` for the caller.
 */
#include "bmp.h"

#include <algorithm>
#include <cmath>

constexpr int FILE_HEADER = 14;
constexpr int INFO_HEADER = 40;
constexpr int PALETTE_BYTES = 256 * 4;

static void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

static void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

static uint32_t get32(const std::vector<uint8_t>& in, size_t at)
{
    // The top byte is cast first, since a value of 128 or more shifted by 24 does not fit a signed
    // int.
    return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

static std::vector<uint8_t> header(int w, int h, int bits, uint32_t data_at, uint32_t row_bytes)
{
    std::vector<uint8_t> out;
    uint32_t size = data_at + row_bytes * h;
    out.push_back('B');
    out.push_back('M');
    put32(out, size);
    put32(out, 0);  // two reserved 16-bit zeros
    put32(out, data_at);
    put32(out, INFO_HEADER);
    put32(out, w);
    // A positive height marks the rows as stored from the bottom up.
    put32(out, h);
    put16(out, 1);  // planes
    put16(out, bits);
    put32(out, 0);  // no compression
    put32(out, row_bytes * h);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, bits == 8 ? 256 : 0);
    put32(out, 0);
    return out;
}

std::vector<uint8_t> bmp24(const Image& im)
{
    // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
    uint32_t row_bytes = (im.w * 3 + 3) & ~3u;
    std::vector<uint8_t> out = header(im.w, im.h, 24, FILE_HEADER + INFO_HEADER, row_bytes);
    std::vector<uint8_t> rgb = to_bytes(im);
    for (int y = im.h - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < im.w; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * im.w + x) * 3];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        out.resize(start + row_bytes, 0);
    }
    return out;
}

std::vector<uint8_t> bmp8(int w, int h, const std::vector<uint8_t>& index, const std::vector<Rgb8>& palette)
{
    uint32_t row_bytes = (w + 3) & ~3u;
    std::vector<uint8_t> out = header(w, h, 8, FILE_HEADER + INFO_HEADER + PALETTE_BYTES, row_bytes);
    for (int i = 0; i < 256; ++i) {
        // All 256 entries are written even for a short palette, because the header places the
        // pixels after a full table.
        Rgb8 c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb8{0, 0, 0};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        size_t start = out.size();
        out.insert(out.end(), index.begin() + static_cast<size_t>(y) * w, index.begin() + static_cast<size_t>(y + 1) * w);
        out.resize(start + row_bytes, 0);
    }
    return out;
}

namespace {

struct Box {
    std::vector<Rgb8> colours;  // one per pixel, so popular colours weigh more
};

int channel(const Rgb8& c, int k)
{
    return k == 0 ? c.r : (k == 1 ? c.g : c.b);
}

// An empty box yields -255 per channel, so `range` stays -1 and quantize does not split it. Equal
// ranges go to the earlier channel.
int widest(const Box& b, int& range)
{
    int best = 0;
    range = -1;
    for (int k = 0; k < 3; ++k) {
        int lo = 255, hi = 0;
        for (const Rgb8& c : b.colours) {
            lo = std::min(lo, channel(c, k));
            hi = std::max(hi, channel(c, k));
        }
        if (hi - lo > range) {
            range = hi - lo;
            best = k;
        }
    }
    return best;
}

}  // namespace

void quantize(const Image& im, const std::vector<bool>& use, int first, int count,
              std::vector<Rgb8>& palette, std::vector<uint8_t>& index)
{
    std::vector<uint8_t> rgb = to_bytes(im);
    std::vector<Box> boxes(1);
    for (size_t i = 0; i < im.px.size(); ++i) {
        if (use.empty() || use[i]) {
            boxes[0].colours.push_back({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
        }
    }
    while (static_cast<int>(boxes.size()) < count) {
        // Split the box with the most pixels times colour range.
        int pick = -1, pick_k = 0;
        double pick_score = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int range;
            int k = widest(boxes[i], range);
            // 100 pixels with range 20 score 2000 and go before 10 pixels with range 150, which
            // score 1500.
            double score = static_cast<double>(range) * boxes[i].colours.size();
            if (range > 0 && score > pick_score) {
                pick = static_cast<int>(i);
                pick_k = k;
                pick_score = score;
            }
        }
        if (pick < 0) {
            break;
        }
        auto& cs = boxes[pick].colours;
        std::sort(cs.begin(), cs.end(), [pick_k](const Rgb8& a, const Rgb8& b) {
            // Ties in the widest channel are ordered by the other two, so the result depends on
            // the colours alone.
            for (int k = 0; k < 3; ++k) {
                int ka = channel(a, (pick_k + k) % 3), kb = channel(b, (pick_k + k) % 3);
                if (ka != kb) {
                    return ka < kb;
                }
            }
            return false;
        });
        // Cut at the median, moved so that equal values stay together.
        size_t mid = cs.size() / 2;
        // In 1, 5, 5, 5 the cut moves from 2 to the end, so the search below goes back and cuts at
        // 1. The range is above zero, so some cut exists and both parts hold pixels.
        while (mid < cs.size() && mid > 0 && channel(cs[mid], pick_k) == channel(cs[mid - 1], pick_k)) {
            ++mid;
        }
        if (mid == cs.size()) {
            mid = cs.size() / 2;
            while (mid > 0 && channel(cs[mid], pick_k) == channel(cs[mid - 1], pick_k)) {
                --mid;
            }
        }
        Box upper;
        upper.colours.assign(cs.begin() + mid, cs.end());
        cs.resize(mid);
        // `cs` refers into `boxes` and push_back may move them, so it must be trimmed before this.
        boxes.push_back(upper);
    }
    // Keeps the caller's first entries and drops anything after them. Fewer than `count` may
    // follow when the colours run out.
    palette.resize(first);
    for (const Box& b : boxes) {
        double s[3] = {0, 0, 0};
        for (const Rgb8& c : b.colours) {
            s[0] += c.r;
            s[1] += c.g;
            s[2] += c.b;
        }
        double n = static_cast<double>(b.colours.size());
        palette.push_back({static_cast<uint8_t>(std::lround(s[0] / n)), static_cast<uint8_t>(std::lround(s[1] / n)),
                           static_cast<uint8_t>(std::lround(s[2] / n))});
    }
    // Pixels outside `use` keep index 0. first + count must not exceed 256, as indices are bytes.
    index.assign(im.px.size(), 0);
    for (size_t i = 0; i < im.px.size(); ++i) {
        if (!use.empty() && !use[i]) {
            continue;
        }
        int best = first, best_d = 1 << 30;
        for (size_t p = first; p < palette.size(); ++p) {
            int dr = rgb[i * 3] - palette[p].r, dg = rgb[i * 3 + 1] - palette[p].g, db = rgb[i * 3 + 2] - palette[p].b;
            // Green differences weigh most and blue least: 10 off in green costs 400, in blue 200.
            int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < best_d) {
                best_d = d;
                best = static_cast<int>(p);
            }
        }
        index[i] = static_cast<uint8_t>(best);
    }
}

// Returns false for a short header, wrong signature or missing pixel data; in the last case w, h
// and bits are already set, but rgb is untouched. Depths other than 8 are read as three bytes per
// pixel.
bool bmp_decode(const std::vector<uint8_t>& file, int& w, int& h, int& bits, std::vector<uint8_t>& rgb)
{
    if (file.size() < FILE_HEADER + INFO_HEADER || file[0] != 'B' || file[1] != 'M') {
        return false;
    }
    uint32_t data_at = get32(file, 10);
    w = static_cast<int>(get32(file, 18));
    h = static_cast<int>(get32(file, 22));
    bits = file[28];
    int bpp = bits / 8;
    uint32_t row_bytes = (w * bpp + 3) & ~3u;
    if (file.size() < data_at + static_cast<size_t>(row_bytes) * h) {
        return false;
    }
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &file[data_at + static_cast<size_t>(h - 1 - y) * row_bytes];
        for (int x = 0; x < w; ++x) {
            uint8_t* o = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            if (bits == 8) {
                // The palette follows the 54 header bytes, four bytes per entry.
                const uint8_t* c = &file[FILE_HEADER + INFO_HEADER + row[x] * 4];
                o[0] = c[2];
                o[1] = c[1];
                o[2] = c[0];
            } else {
                o[0] = row[x * 3 + 2];
                o[1] = row[x * 3 + 1];
                o[2] = row[x * 3];
            }
        }
    }
    return true;
}
