/* Each picture's BMP file, exactly its byte count long, as a read-only array. */
/* The build passes this folder to the assembler's include path. */
    .macro picture name, bytes
    .section .rodata.gfx_\name, "a"
    .global gfx_\name
    .type gfx_\name, %object
    .balign 16
gfx_\name:
    .incbin "\name\().bmp", 0, \bytes
    .size gfx_\name, . - gfx_\name
    .endm

#define PICTURE(name, bytes, ...) picture name, bytes
#include "pictures.def"

    .section .note.GNU-stack, "", %progbits
