// Internal to the desktop machine: how keys and a gamepad stand in for the
// console's controls. Pure event translation, so tests can feed it events.
// Defined in desktop_input.cpp.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// What the desktop layer does with an event it has polled for the game.
enum InputAction {
    INPUT_PASS,               // hand it to the game (maybe rewritten)
    INPUT_DROP,               // swallow it and poll the next one
    INPUT_TOGGLE_FULLSCREEN,  // swallow it and toggle fullscreen (on the key's release)
};

// Forgets every held pad button, hat and stick direction, and every latched press.
void input_reset();

// Rewrites a key press or a gamepad event of joystick 0 into the
// joystick-button-down event of the console control it stands for, tracks
// what the gamepad holds, and says what to do with the event.
InputAction input_translate(SDL_Event* e);

// The pad mask: controls held on the keyboard (SDL's key state array of
// `count` keys, and the modifiers held) and on the gamepad, and controls
// pressed since the last flip, with the diagonal rule applied.
uint32_t input_mask(const Uint8* keys, int count, SDLMod mods);

// A player's own keys, from text like "confirm=left ctrl,exit=BackSpace":
// controls up, down, left, right, start, confirm and exit; keys by SDL's
// names (SDL_GetKeyName) or xev's (Control_L, KP_Enter, comma), any case,
// so SDL's video must be started. A key given here loses its default
// meaning (F11 and Alt as the fullscreen keys too). Returns false, keeps
// the keys as they were and puts the entry and its fault in why (when not
// null) when any entry names no control or key, or a key for a second control.
bool input_set_key_map(const char* text, char* why = nullptr, size_t why_size = 0);

// Back to the default keys only.
void input_clear_key_map();

// Console control (pad bit) of a gamepad button in the pad's layout; -1 when it has none.
int pad_button_control(int button);

// The pad's layout from its name (SDL_JoystickName): PlayStation-style pads
// have Start at 9, others at 7. Returns true for a PlayStation-style name.
bool input_set_pad_name(const char* name);

// With false the gamepad's events are swallowed and it holds nothing, so
// that under a program that turns its presses into keys none counts twice.
void input_use_pad(bool use);

// At start-up, once SDL knows the key names and the pads: the player's
// keys (PELK_KEYS), whether the pad is used (PELK_PAD=off: keys only) and
// the layout of the first of `joysticks` pads. Says on standard error
// what it cannot understand, and keeps the defaults for it.
void input_start(int joysticks, const char* pad_name);

// Console direction bit (0..7) of a hat value or of stick steps dx, dy
// (-1, 0, 1 each); -1 when centred.
int direction_of_hat(int hat);
int direction_of_steps(int dx, int dy);
