// The outcome screens and the pause screen. Defined in outcome.cpp.
#pragma once

extern char tmp_string_c[256];  // continue answer "YES~" or "NO~"; outcome screens write it

constexpr int OUTCOME_FRAME_MS = 60;
constexpr int PAUSE_DELAY_MS = 5;

// Shows one outcome screen (level start, time up, life lost, level done,
// game over) until it is confirmed or a quit is requested.
void aktion(int code);

// Holds the attempt still until Start or button 13 is pressed again.
void pelk_pause();
