/* The built-in pictures for the web build, as assets/gfx.S makes them for
   the desktop, in the wasm assembler's section syntax. The build passes the
   assets folder to the assembler's include path. */
    .macro picture name, bytes
    .section .rodata.gfx_\name,"",@
    .globl gfx_\name
    .type gfx_\name,@object
    .p2align 4
gfx_\name:
    .incbin "\name\().bmp", 0, \bytes
    .size gfx_\name, \bytes
    .endm

#define PICTURE(name, bytes, ...) picture name, bytes
#include "pictures.def"
