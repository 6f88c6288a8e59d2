// The record of a frame's draw calls, shared by the machines and the
// benchmarks: the game redraws its whole screen every frame, mostly the same
// picture as the frame before. A frame's blits and fills are noted as ops;
// two frames' ops can be compared call by call (frame_damage), so that the
// desktop draws only where they differ and the web page skips a frame the
// same as the last, and the ops can be drawn again (draw_ops), which the
// benchmarks use to replay a frame's bare SDL work. Pure pieces, so tests
// can check them against drawing everything. Defined in frame_record.cpp.
//
// Comparing holds because every blit and fill the game makes overwrites
// pixels (the pictures have at most a colour key, never alpha), its pictures
// do not change once loaded, and it draws into nothing but its screen:
// drawing the same calls twice gives what drawing them once does. A call
// that breaks this (a blit from the screen, a blit or fill into another
// surface, a picture whose colour key changed) makes the next frame drawn in
// full.
#pragma once

#include <SDL.h>

#include <cstdint>

// One blit (src set) or fill (src null) as the game asked for it.
struct DrawOp {
    SDL_Surface* src;
    SDL_Rect from;     // blit: the part of src; fill: unused
    SDL_Rect to;       // where; blit: only x and y count, as for SDL
    bool whole_from;   // the call passed no source rectangle
    bool whole_to;     // no destination rectangle: the whole picture
    Uint32 value;      // fill: the colour; blit: src's colour key, or all ones when it has none
};

constexpr int MAX_FRAME_OPS = 2048;  // more than any screen draws; beyond it a frame is drawn in full
constexpr int MAX_DAMAGE = 8;        // areas redrawn per frame; more are merged

struct FrameOps {
    DrawOp ops[MAX_FRAME_OPS];
    int count = 0;
    bool complete = false;  // holds every call of its frame (no overflow, nothing unnoted)
};

// The op of a blit as SDL_UpperBlit takes it.
DrawOp blit_op(SDL_Surface* src, const SDL_Rect* from, const SDL_Rect* to);
// The op of a fill as SDL_FillRect takes it.
DrawOp fill_op(const SDL_Rect* to, Uint32 colour);

// Adds an op to the frame; false when it is full (the frame is then incomplete).
bool note_op(FrameOps& frame, const DrawOp& op);

// The parts of a w x h picture where `now` can differ from `before`, drawn
// on the picture `before` left: the areas of the calls that differ between
// the two lists, call for call, and of those only one list has. Returns the
// count of areas written to `areas` (at most MAX_DAMAGE, joined when more);
// one area of the whole picture when `before` is incomplete.
int frame_damage(const FrameOps& before, const FrameOps& now, int w, int h, SDL_Rect* areas);

using BlitCall = int (*)(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*);
using FillCall = int (*)(SDL_Surface*, SDL_Rect*, Uint32);

// Draws the frame's ops into dst through the given blit and fill, each
// call cut to `area` (the whole of dst when null) before it is made.
void draw_ops(const FrameOps& frame, SDL_Surface* dst, const SDL_Rect* area, BlitCall blit, FillCall fill);
