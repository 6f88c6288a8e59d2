// The scripted machine, for tests: a virtual clock and a script of presses
// and held directions. Linked with --wrap for the calls sdl_calls.def gives
// it (SDL_GetTicks, SDL_Delay, SDL_PollEvent, SDL_Flip, SDL_SetVideoMode), so
// the game's own calls come here while SDL itself keeps its real ones.
//
// Frames are counted by flips: frame n is the time after the n-th flip.
// Presses scheduled for frame n reach the event queue when frame n begins;
// the pad mask of frame n is what gp2x_joystick_read returns during it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

// Leaving through gp2x_deinit in a test throws this instead of exiting.
struct ProgramExit {
    int status;
};

void script_reset();                        // empty script, clock 0, frame 0
void script_press(int frame, int button);   // joystick 0 button down
// A press let go before frame `frame` reads the mask: its button-down event,
// and its bit latched in that frame's mask only, as the desktop latches a tap.
void script_tap(int frame, int button);
void script_quit(int frame);                // SDL quit request
void script_hold(int first, int last, uint32_t mask);  // pad mask for frames first..last
void script_set_pad(uint32_t mask);         // pad mask from now until changed
void script_set_clock(uint32_t ms);

int script_frame();                         // flips so far
long script_pad_reads();                    // gp2x_joystick_read calls so far
uint32_t script_clock();                    // virtual milliseconds

// Called after every flip with the number of the frame that begins.
void script_on_flip(std::function<void(int frame)> hook);

// When true, the next SDL_SetVideoMode fails.
void script_fail_video_mode(bool fail);

// When true, gp2x_deinit returns as if the console's menu could not be
// started, instead of throwing ProgramExit. script_reset clears it.
void script_deinit_returns(bool returns);

// gp2x_deinit calls so far, and whether the sound thread is running.
int script_deinit_calls();
bool script_sound_running();
