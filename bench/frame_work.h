// The work the benchmarks measure, shared by the Google Benchmark program
// and the callgrind driver: one play frame, draw_map, one frame of a screen
// loop, start-up, and the same frames' bare SDL calls replayed without the game.
#pragma once

// Starts SDL on the dummy display and loads the pictures, without the
// console layer (no sound thread to blur the counts). Again after a run
// that shut SDL down.
void bench_display();

// Level 1 loaded, figure idle on its start cell, the countdown's second
// already counted: a play frame then changes nothing and can be repeated.
void bench_level();

// One play frame: drawing and logic, without the events, the flip and the wait.
void play_frame();

// Decoding, keying and converting the 17 pictures, after freeing them.
void reload_pictures();

// Runs a screen's own loop for `frames` frames (flips), then leaves it;
// returns the frames it ran (0 when the screen returned at once).
int screen_frames(void (*screen_loop)(), int frames);

// The level-start banner's loop, as a screen without arguments.
void level_start_banner();

// Records the SDL blit and fill calls that `work` makes, to replay them later.
void record_sdl_calls(void (*work)());
// Records the calls of one frame (the second) of a screen loop.
void record_screen_frame(void (*screen_loop)());
// Makes the recorded calls again, with the same surfaces and rectangles.
void replay_sdl_calls();
// The calls recorded; 0 when the work drew into anything but the screen or
// made more calls than a frame record holds, as a replay would then not be its work.
int recorded_calls();
