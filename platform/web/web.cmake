# The web game (make web): pelk.html, pelk.js and pelk.wasm in the build folder.
# The web machine sees the game's event, clock, delay, flip, colour-key,
# blit and fill calls.
add_executable(pelk_web src/main/main.cpp platform/web.cpp)
set_target_properties(pelk_web PROPERTIES OUTPUT_NAME pelk SUFFIX .html)
target_link_libraries(pelk_web PRIVATE pelk_core pelk_console pelk_desktop)
set(PELK_WEB_SHELL ${CMAKE_SOURCE_DIR}/platform/web/shell.html)
set(PELK_WEB_MACHINE ${CMAKE_SOURCE_DIR}/platform/web/machine.js)
set_property(TARGET pelk_web APPEND PROPERTY LINK_DEPENDS "${PELK_WEB_SHELL};${PELK_WEB_MACHINE}")
# -O2, not -O3, at the link: -O3 drops the picture decoder's functions that
# are only reached from the JavaScript side. The HTML minifier of this
# emscripten crashes, so it stays off.
target_link_options(pelk_web PRIVATE
    -O2 -sASYNCIFY -sSTB_IMAGE=1 -sMINIFY_HTML=0 -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
    --shell-file ${PELK_WEB_SHELL} --pre-js ${PELK_WEB_MACHINE}
    ${PELK_WRAPS_web})
