// A picture's colour key for the frame record (frame_record.h) in the
// browser's SDL, whose blits key nothing (the web machine makes the key
// colour transparent in the picture itself): all ones, no key.
#include "frame_record.h"

Uint32 blit_key(const SDL_Surface*)
{
    return 0xFFFFFFFFu;
}
