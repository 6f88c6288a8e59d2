# The web build's SDL: emscripten's own SDL 1.2, whose headers live under
# its system root and whose code comes with every link.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${EMSCRIPTEN_SYSROOT}/include/SDL")

# The wasm assembler takes the same pictures with its own section syntax.
set(PELK_GFX_SOURCE platform/web/gfx.S)
