// Letter outlines from the DejaVu font files, read with FreeType in font
// units and flattened here, so the shapes do not depend on FreeType's own
// rasteriser or hinting.
#pragma once

#include "draw.h"

#include <string>

enum FontId {
    SANS_BOLD,        // DejaVu Sans Bold
    SANS_COND_BOLD,   // DejaVu Sans Condensed Bold
    FRAKTUR,          // bold fraktur letters of DejaVu Math TeX Gyre
    FONT_COUNT
};

// Opens the font files; false (with a message) when one is missing.
bool fonts_open();
// True when every font file is the version the committed pictures were drawn
// from, so that they come out byte for byte; otherwise says which is not.
bool fonts_as_committed();
void fonts_close();

// Outline of `text` (UTF-8) with its baseline at y and its left edge at x;
// `size` is the em size in pixels. Advances by the font's widths plus `tracking`.
Path text_path(FontId font, const std::string& text, double size, double x, double y, double tracking = 0);
// Outline of `text` scaled to fill the box x0..x1, y0..y1 exactly (ink bounds).
Path text_in_box(FontId font, const std::string& text, double x0, double y0, double x1, double y1,
                 double tracking = 0);
