// The platform contract (sdl_calls.def): the SDL calls the game may make, and
// the __wrap_ and __real_ functions of the calls some machine takes over.
// A machine defines the __wrap_ functions of the calls the contract gives it.
#pragma once

#include <SDL.h>

extern "C" {
#define SDL_CALL(function)
#define SDL_WRAPPED(result, function, parameters, machines) \
    result __wrap_##function parameters;                      \
    result __real_##function parameters;
#include "sdl_calls.def"
#undef SDL_CALL
#undef SDL_WRAPPED
}
