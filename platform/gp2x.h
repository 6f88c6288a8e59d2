// The console services the game relies on: device start-up and shut-down,
// the held-button mask of the pad, and the sound thread's callback.
// Exactly one machine implements them in a program: desktop.cpp in the
// game, scripted.cpp in the tests, tools and benchmarks; common.cpp holds
// what every machine shares (gp2x_init, the sound thread, the diagonal rule,
// the lead clock of lead_clock.h).
// A machine also takes over some of the game's own SDL calls; sdl_calls.def
// lists which, and why.
#pragma once

#include <cstdint>

// Bits of the pad mask. Bit k and joystick button k are the same control.
constexpr uint32_t PAD_UP = 1u << 0;
constexpr uint32_t PAD_UP_LEFT = 1u << 1;
constexpr uint32_t PAD_LEFT = 1u << 2;
constexpr uint32_t PAD_DOWN_LEFT = 1u << 3;
constexpr uint32_t PAD_DOWN = 1u << 4;
constexpr uint32_t PAD_DOWN_RIGHT = 1u << 5;
constexpr uint32_t PAD_RIGHT = 1u << 6;
constexpr uint32_t PAD_UP_RIGHT = 1u << 7;
constexpr uint32_t PAD_START = 1u << 8;
constexpr uint32_t PAD_BUTTON_13 = 1u << 13;

// Joystick button numbers of the console's controls (button k = bit k).
constexpr int BTN_UP = 0;
constexpr int BTN_DOWN = 4;
constexpr int BTN_START = 8;
constexpr int BTN_EXIT = 9;
constexpr int BTN_CONFIRM = 13;

// Starts the device with the sound parameters and the sound thread, which
// calls gp2x_sound_frame until gp2x_deinit; gp2x_deinit also runs at exit.
void gp2x_init(int ticks_per_second, int bpp, int rate, int bits, int stereo,
               int frames_per_second, int solid_font);

// The pad mask as held right now; a lone diagonal reads as its two neighbours.
uint32_t gp2x_joystick_read();

// Stops the sound thread and leaves the program with status 0.
void gp2x_deinit();

// Defined by the game: fills count 16-bit sample values of one sound block.
void gp2x_sound_frame(void* opaque, int16_t* samples, int count);

// Shared by the implementations: a mask whose only direction is one
// diagonal becomes that diagonal's two neighbouring directions.
uint32_t pad_fold_diagonal(uint32_t mask);

// Shared by the implementations: a press reads as held in the mask until its
// frame is shown, so a tap let go before the game reads the mask still counts once.
void pad_latch(uint32_t bits);  // a press of these controls has arrived
uint32_t pad_latched();         // controls pressed since the last flip
void pad_latch_clear();         // at every flip, and when a machine resets its input
