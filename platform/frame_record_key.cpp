// A picture's colour key for the frame record (frame_record.h), as SDL 1.2
// keeps it in the picture's format.
#include "frame_record.h"

Uint32 blit_key(const SDL_Surface* src)
{
    return (src->flags & SDL_SRCCOLORKEY) != 0 ? src->format->colorkey : 0xFFFFFFFFu;
}
