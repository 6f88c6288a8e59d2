// gen_assets DIR: draws every built-in picture and writes DIR/<name>.bmp.
// gen_assets --contact-sheet FILE.png DIR: all pictures of DIR on one page.
// gen_assets --fonts-as-committed: status 0 when the font files are the
// versions the committed pictures were drawn from.
#include "art.h"
#include "bmp.h"
#include "png.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The table below stores functions without parameters and builds their names from picture_ and the
// entry's name, so each numbered tile picture needs a function of its own.
std::vector<uint8_t> picture_tiles1()
{
    return picture_tiles(1);
}

std::vector<uint8_t> picture_tiles2()
{
    return picture_tiles(2);
}

// name is also the file name without its ending, and bytes is the exact size the finished file
// must have.
struct Entry {
    const char* name;
    unsigned bytes;
    KeyColour key;
    std::vector<uint8_t> (*make)();
};

// Expands each PICTURE line of the list into one entry. Width, height and bit depth are not used
// here, and the order of the list is the order of drawing and of the contact sheet.
const Entry ENTRIES[] = {
#define PICTURE(name, bytes, w, h, bits, key) {#name, bytes, key, picture_##name},
#include "pictures.def"
#undef PICTURE
};

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the condition so that it happens even after a short write. Its result
    // counts too, because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    // The old contents are replaced, not extended. An empty file gives an empty vector and still
    // counts as read.
    bytes.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
    }
    std::fclose(f);
    return true;
}

// A failure in one picture is reported and the rest are still drawn, so one run shows every
// problem. The status stays 1 once set.
int generate(const std::string& dir)
{
    // The fonts have to be open before the first make() call, since pictures such as the large
    // font draw text outlines.
    if (!fonts_open()) {
        return 1;
    }
    int status = 0;
    for (const Entry& e : ENTRIES) {
        std::vector<uint8_t> bytes = e.make();
        // A picture of the wrong size is not written, so a file already in the directory stays as
        // it was.
        if (bytes.size() != e.bytes) {
            std::fprintf(stderr, "gen_assets: %s is %zu bytes, not %u\n", e.name, bytes.size(), e.bytes);
            status = 1;
            continue;
        }
        std::string path = dir + "/" + e.name + ".bmp";
        if (!write_file(path, bytes)) {
            std::fprintf(stderr, "gen_assets: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    fonts_close();
    return status;
}

// --- contact sheet ---

constexpr int SHEET_W = 1340;
constexpr int GAP = 12;
constexpr int LABEL_H = 14;
// Has to match the cell size that picture_font_2() draws with, since label() cuts letters out of
// that strip.
constexpr int SMALL_CELL = 8;

struct Sheet {
    int w, h;
    // Three bytes per pixel, row by row from the top.
    std::vector<uint8_t> rgb;
};

struct Decoded {
    int w = 0, h = 0, bits = 0;
    std::vector<uint8_t> rgb;
};

// Drops pixels outside the sheet, which lets blit() and label() run over its edge.
void put(Sheet& s, int x, int y, const uint8_t* c)
{
    if (x >= 0 && y >= 0 && x < s.w && y < s.h) {
        std::memcpy(&s.rgb[(static_cast<size_t>(y) * s.w + x) * 3], c, 3);
    }
}

// Copies a picture rectangle scaled up; keyed pixels (compared as the
// 16-bit display does) show a grey chequer.
void blit(Sheet& s, const Decoded& d, const KeyColour& key, int sx, int sy, int w, int h, int dx, int dy, int zoom)
{
    for (int y = 0; y < h * zoom; ++y) {
        for (int x = 0; x < w * zoom; ++x) {
            // Dividing by zoom repeats each source pixel in a zoom by zoom square. Only the target
            // is clipped, so the source rectangle must lie inside the picture.
            const uint8_t* c = &d.rgb[(static_cast<size_t>(sy + y / zoom) * d.w + sx + x / zoom) * 3];
            bool hole = key.keyed && same_565(rgb(c[0], c[1], c[2]), key_rgb(key));
            if (hole) {
                // The squares are 8 sheet pixels wide at every zoom, counted from the corner of
                // the copied rectangle.
                uint8_t v = ((x / 8 + y / 8) & 1) ? 70 : 50;
                uint8_t g[3] = {v, v, v};
                put(s, dx + x, dy + y, g);
            } else {
                put(s, dx + x, dy + y, c);
            }
        }
    }
}

// Writes a label with the game's own small font.
void label(Sheet& s, const Decoded& font, const KeyColour& key, int x, int y, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        // A character without a cell is skipped but still takes its 8 pixels of width. The
        // underscore borrows the dash in cell 40.
        int cell = -1;
        if (ch >= '0' && ch <= '9') {
            cell = ch - '0';
        } else if (ch >= 'a' && ch <= 'z') {
            cell = 10 + ch - 'a';
        } else if (ch >= 'A' && ch <= 'Z') {
            cell = 10 + ch - 'A';
        } else if (ch == '_') {
            cell = 40;
        }
        // Guards the read in blit(): the letter z uses cell 35 and needs a strip at least 288
        // pixels wide.
        if (cell >= 0 && font.w >= (cell + 1) * SMALL_CELL) {
            blit(s, font, key, cell * SMALL_CELL, 0, SMALL_CELL, SMALL_CELL, x + static_cast<int>(i) * 8, y, 1);
        }
    }
}

// Loads every picture, then places them all, and only then allocates the sheet, because its height
// is known after the last row. One unreadable picture ends the run without a page.
int contact_sheet(const std::string& png, const std::string& dir)
{
    struct Item {
        std::string name;
        KeyColour key;
        Decoded d;
        int zoom, w, h;  // shown size
    };
    std::vector<Item> items;
    for (const Entry& e : ENTRIES) {
        Item it{e.name, e.key, {}, 2, 0, 0};
        std::vector<uint8_t> bytes;
        if (!read_file(dir + "/" + e.name + ".bmp", bytes) ||
            !bmp_decode(bytes, it.d.w, it.d.h, it.d.bits, it.d.rgb)) {
            std::fprintf(stderr, "gen_assets: cannot read %s/%s.bmp\n", dir.c_str(), e.name);
            return 1;
        }
        if (it.d.w <= 80) {
            it.zoom = 4;
        }
        it.w = it.d.w * it.zoom;
        it.h = it.d.h * it.zoom;
        // The file is a column 1416 pixels high, so it is regrouped. Slots of 16 by 26 around
        // cells of 14 by 24 leave a gap of 2 source pixels, and the block shows as 480 by 468.
        if (it.name == "font_1") {  // shown as 10 x 6 cells
            it.zoom = 3;
            it.w = 10 * 16 * 3;
            it.h = 6 * 26 * 3;
        } else if (it.name == "font_2") {  // shown as 2 rows of 30 cells
            it.zoom = 4;
            it.w = 30 * 9 * 4;
            it.h = 2 * 9 * 4;
        }
        items.push_back(it);
    }
    // Taken only after the list is complete, since adding items could move them and leave the
    // pointer dangling. The labels depend on font_2 being in the table.
    const Item* font = nullptr;
    for (const Item& it : items) {
        if (it.name == "font_2") {
            font = &it;
        }
    }
    // Flow layout, row by row.
    std::vector<int> xs, ys;
    int x = GAP, y = GAP, row_h = 0;
    for (const Item& it : items) {
        // The second condition keeps a picture wider than the sheet from starting a new row when
        // it is already first in one.
        if (x + it.w + GAP > SHEET_W && x > GAP) {
            x = GAP;
            y += row_h + LABEL_H + GAP;
            row_h = 0;
        }
        xs.push_back(x);
        ys.push_back(y);
        x += it.w + GAP;
        row_h = std::max(row_h, it.h);
    }
    Sheet s{SHEET_W, y + row_h + LABEL_H + GAP, {}};
    s.rgb.assign(static_cast<size_t>(s.w) * s.h * 3, 24);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        label(s, font->d, font->key, xs[i], ys[i], it.name);
        int top = ys[i] + LABEL_H;
        const KeyColour& key = it.key;
        if (it.name == "font_1") {
            for (int k = 0; k < 59; ++k) {
                // Cell 33 goes to column 3 of row 3, which is 144 pixels right and 234 down from
                // the block's corner.
                blit(s, it.d, key, 0, k * 24, 14, 24, xs[i] + (k % 10) * 16 * 3, top + (k / 10) * 26 * 3, 3);
            }
        } else if (it.name == "font_2") {
            for (int k = 0; k < 60; ++k) {
                blit(s, it.d, key, k * 8, 0, 8, 8, xs[i] + (k % 30) * 9 * 4, top + (k / 30) * 9 * 4, 4);
            }
        } else {
            blit(s, it.d, key, 0, 0, it.d.w, it.d.h, xs[i], top, it.zoom);
        }
    }
    if (!png_write_rgb(png, s.w, s.h, s.rgb)) {
        std::fprintf(stderr, "gen_assets: cannot write %s\n", png.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--contact-sheet") == 0) {
        return contact_sheet(argv[2], argv[3]);
    }
    if (argc == 2 && std::strcmp(argv[1], "--fonts-as-committed") == 0) {
        return fonts_as_committed() ? 0 : 1;
    }
    // A first argument with a dash is never taken as a directory, so a mistyped option prints the
    // usage and returns 2, apart from the 1 used for failed work.
    if (argc == 2 && argv[1][0] != '-') {
        return generate(argv[1]);
    }
    std::fprintf(stderr, "usage: gen_assets DIR\n       gen_assets --contact-sheet FILE.png DIR\n"
                         "       gen_assets --fonts-as-committed\n");
    return 2;
}
