// The game's drawing into its picture: see desktop_draw.h.
#include "desktop_draw.h"

#include <algorithm>

namespace {

void forget_frames(Drawing& d)
{
    d.now->count = 0;
    d.now->complete = true;
    d.last->count = 0;
    d.last->complete = false;
    d.direct = false;
}

// The rest of this frame is drawn at once, the calls noted so far first: a
// call came that drawing later would change (from the picture, into another
// surface) or that does not fit. The next frame is drawn in full.
void draw_directly(Drawing& d)
{
    if (!d.direct) {
        draw_ops(*d.now, d.picture, nullptr, d.blit, d.fill);
        d.now->complete = false;
        d.direct = true;
    }
}

}  // namespace

void drawing_start(Drawing& d, SDL_Surface* picture, BlitCall blit, FillCall fill)
{
    d.picture = picture;
    d.blit = blit;
    d.fill = fill;
    forget_frames(d);
}

int drawing_blit(Drawing& d, SDL_Surface* src, SDL_Rect* from, SDL_Surface* dst, SDL_Rect* to)
{
    if (d.picture != nullptr && dst == d.picture && src != d.picture && src != nullptr && !d.direct &&
        note_op(*d.now, blit_op(src, from, to))) {
        return 0;
    }
    if (d.picture != nullptr) {
        draw_directly(d);
    }
    return d.blit(src, from, dst, to);
}

int drawing_fill(Drawing& d, SDL_Surface* dst, SDL_Rect* to, Uint32 colour)
{
    if (d.picture != nullptr && dst == d.picture && !d.direct && note_op(*d.now, fill_op(to, colour))) {
        return 0;
    }
    if (d.picture != nullptr) {
        draw_directly(d);
    }
    return d.fill(dst, to, colour);
}

int drawing_flip(Drawing& d, SDL_Rect* areas)
{
    if (d.picture == nullptr) {
        return 0;
    }
    int count = 1;
    areas[0] = {0, 0, static_cast<Uint16>(d.picture->w), static_cast<Uint16>(d.picture->h)};
    if (!d.direct) {
        count = frame_damage(*d.last, *d.now, d.picture->w, d.picture->h, areas);
        for (int i = 0; i < count; ++i) {
            draw_ops(*d.now, d.picture, &areas[i], d.blit, d.fill);
        }
    }
    const int rows = std::min(d.picture->h, MAX_PICTURE_ROWS);
    for (int i = 0; i < count; ++i) {
        const int y0 = std::min<int>(areas[i].y, rows);
        const int y1 = std::min<int>(areas[i].y + areas[i].h, rows);
        std::fill(d.row_drawn + y0, d.row_drawn + y1, true);
    }
    std::swap(d.now, d.last);
    d.now->count = 0;
    d.now->complete = true;
    d.direct = false;
    return count;
}
