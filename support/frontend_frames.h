// Reference frames of the front-end screens, drawn straight from the layout
// tables with the game's text writers onto a fresh surface, so a test can
// tell exactly which screen (and which selection) is showing.
#pragma once

#include <SDL.h>

#include <cstdint>

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Frame = std::unique_ptr<SDL_Surface, FreeSurface>;

// Swaps the large font for one whose glyphs all differ (the pictures may be
// placeholders with one block for every letter), so the screen shows which
// letters were written. Space stays empty, as in the real font. Call after
// harness_start; remove it before the pictures are freed.
void install_test_font();
void remove_test_font();

Frame menu_frame(int selected);        // 1 START, 2 PASSWORD, 3 CREDITS
Frame difficulty_frame(int selected);  // 1 EASY, 2 DIFFICULT
// result_level: 0 no result line, -1 "WRONG PASSWORD", n > 0 "LEVEL n".
Frame password_frame(const char* entry, int cursor, int result_level);
Frame credits_frame();
Frame greetings_frame(int first);

// True when every pixel of the screen equals the frame.
bool screen_equals(SDL_Surface* frame);

// Labelled frames; screen_label names the one the screen shows, or "?".
using Frames = std::vector<std::pair<std::string, Frame>>;
std::string screen_label(const Frames& frames);
