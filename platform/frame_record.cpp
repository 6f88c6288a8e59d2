// The record of a frame's draw calls: see frame_record.h.
#include "frame_record.h"

#include <algorithm>

namespace {

constexpr Uint32 NO_KEY = 0xFFFFFFFFu;

// SDL 1.2 keeps a surface's colour key in its format; the browser's SDL has no
// such field (its machine keeps keys out of the blits), so it reads as none.
template <typename Format>
auto format_key(const Format* format, int) -> decltype(format->colorkey)
{
    return format->colorkey;
}

template <typename Format>
Uint32 format_key(const Format*, long)
{
    return NO_KEY;
}

bool same_rect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool same_op(const DrawOp& a, const DrawOp& b)
{
    return a.src == b.src && a.whole_from == b.whole_from && a.whole_to == b.whole_to && a.value == b.value &&
           same_rect(a.from, b.from) && same_rect(a.to, b.to);
}

// Bounds as x0, y0 (inclusive) and x1, y1 (exclusive), in int so nothing wraps.
struct Box {
    int x0, y0, x1, y1;
};

bool empty(const Box& b)
{
    return b.x0 >= b.x1 || b.y0 >= b.y1;
}

Box join(const Box& a, const Box& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool overlap_or_touch(const Box& a, const Box& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

long area(const Box& b)
{
    return static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0);
}

// The part of a w x h picture an op can change.
Box reach(const DrawOp& op, int w, int h)
{
    Box b{0, 0, w, h};
    if (op.src != nullptr) {
        const int bw = op.whole_from ? op.src->w : op.from.w;
        const int bh = op.whole_from ? op.src->h : op.from.h;
        const int x = op.whole_to ? 0 : op.to.x;  // a blit with no target lands at 0, 0
        const int y = op.whole_to ? 0 : op.to.y;
        b = {x, y, x + bw, y + bh};
    } else if (!op.whole_to) {
        b = {op.to.x, op.to.y, op.to.x + op.to.w, op.to.y + op.to.h};
    }
    return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w), std::min(b.y1, h)};
}

// The damage so far: boxes that neither overlap nor touch, while there is room.
struct Damage {
    Box boxes[MAX_DAMAGE];
    int count = 0;

    void add(Box b)
    {
        if (empty(b)) {
            return;
        }
        // Absorb every box it meets; the grown box may meet others in turn.
        for (bool grown = true; grown;) {
            grown = false;
            for (int i = 0; i < count; ++i) {
                if (overlap_or_touch(boxes[i], b)) {
                    b = join(b, boxes[i]);
                    boxes[i] = boxes[--count];
                    grown = true;
                    break;
                }
            }
        }
        if (count < MAX_DAMAGE) {
            boxes[count++] = b;
            return;
        }
        // No room: join the box whose union grows the least.
        int best = 0;
        long best_growth = -1;
        for (int i = 0; i < count; ++i) {
            const long growth = area(join(boxes[i], b)) - area(boxes[i]);
            if (best_growth < 0 || growth < best_growth) {
                best = i;
                best_growth = growth;
            }
        }
        const Box joined = join(boxes[best], b);
        boxes[best] = boxes[--count];
        add(joined);
    }
};

SDL_Rect to_rect(const Box& b)
{
    return {static_cast<Sint16>(b.x0), static_cast<Sint16>(b.y0), static_cast<Uint16>(b.x1 - b.x0),
            static_cast<Uint16>(b.y1 - b.y0)};
}

}  // namespace

DrawOp blit_op(SDL_Surface* src, const SDL_Rect* from, const SDL_Rect* to)
{
    DrawOp op{};
    op.src = src;
    op.whole_from = from == nullptr;
    op.whole_to = to == nullptr;
    if (from != nullptr) {
        op.from = *from;
    }
    if (to != nullptr) {
        // SDL takes a blit's size from its source; the target's size is not read.
        op.to = {to->x, to->y, 0, 0};
    }
    op.value = (src->flags & SDL_SRCCOLORKEY) != 0 ? format_key(src->format, 0) : NO_KEY;
    return op;
}

DrawOp fill_op(const SDL_Rect* to, Uint32 colour)
{
    DrawOp op{};
    op.whole_to = to == nullptr;
    if (to != nullptr) {
        op.to = *to;
    }
    op.value = colour;
    return op;
}

bool note_op(FrameOps& frame, const DrawOp& op)
{
    if (frame.count == MAX_FRAME_OPS) {
        frame.complete = false;
        return false;
    }
    frame.ops[frame.count++] = op;
    return true;
}

int frame_damage(const FrameOps& before, const FrameOps& now, int w, int h, SDL_Rect* areas)
{
    if (!before.complete) {
        areas[0] = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
        return 1;
    }
    Damage damage;
    const int common = std::min(before.count, now.count);
    for (int i = 0; i < common; ++i) {
        if (!same_op(before.ops[i], now.ops[i])) {
            damage.add(reach(before.ops[i], w, h));
            damage.add(reach(now.ops[i], w, h));
        }
    }
    for (int i = common; i < before.count; ++i) {
        damage.add(reach(before.ops[i], w, h));
    }
    for (int i = common; i < now.count; ++i) {
        damage.add(reach(now.ops[i], w, h));
    }
    for (int i = 0; i < damage.count; ++i) {
        areas[i] = to_rect(damage.boxes[i]);
    }
    return damage.count;
}

void draw_ops(const FrameOps& frame, SDL_Surface* dst, const SDL_Rect* area, BlitCall blit, FillCall fill)
{
    if (area == nullptr) {
        // The calls as the game made them; SDL hands the clipped area back
        // in the rectangles, so it gets copies.
        for (int i = 0; i < frame.count; ++i) {
            const DrawOp& op = frame.ops[i];
            SDL_Rect from = op.from;
            SDL_Rect to = op.to;
            if (op.src != nullptr) {
                blit(op.src, op.whole_from ? nullptr : &from, dst, op.whole_to ? nullptr : &to);
            } else {
                fill(dst, op.whole_to ? nullptr : &to, op.value);
            }
        }
        return;
    }
    // Each call is cut to the area here, not by dst's clip rectangle: the
    // browser's SDL clips a blit's target to it but not its source.
    const Box clip{area->x, area->y, area->x + area->w, area->y + area->h};
    for (int i = 0; i < frame.count; ++i) {
        const DrawOp& op = frame.ops[i];
        const Box r = reach(op, dst->w, dst->h);
        const Box b{std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1), std::min(r.y1, clip.y1)};
        if (empty(b)) {
            continue;
        }
        SDL_Rect to{static_cast<Sint16>(b.x0), static_cast<Sint16>(b.y0), static_cast<Uint16>(b.x1 - b.x0),
                    static_cast<Uint16>(b.y1 - b.y0)};
        if (op.src == nullptr) {
            fill(dst, &to, op.value);
            continue;
        }
        // The part of the source that lands there.
        const int fx = (op.whole_from ? 0 : op.from.x) - (op.whole_to ? 0 : op.to.x);
        const int fy = (op.whole_from ? 0 : op.from.y) - (op.whole_to ? 0 : op.to.y);
        SDL_Rect from{static_cast<Sint16>(fx + b.x0), static_cast<Sint16>(fy + b.y0), to.w, to.h};
        blit(op.src, &from, dst, &to);
    }
}
