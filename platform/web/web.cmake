# The web game (make web): pelk.html, pelk.js and pelk.wasm in the build folder.
# The web machine sees the game's event, clock, delay, flip, colour-key,
# blit and fill calls.
add_executable(pelk_web src/main/main.cpp platform/web.cpp)
set_target_properties(pelk_web PROPERTIES OUTPUT_NAME pelk SUFFIX .html)
target_link_libraries(pelk_web PRIVATE pelk_core pelk_console pelk_desktop)

# The page's icons, favicon and home-screen icons, are the game's own icon,
# enlarged by the desktop build's make_icon (the Makefile passes it) and
# written into the page as data, so that the page stays three files.
set(PELK_MAKE_ICON "" CACHE FILEPATH "the desktop build's make_icon")
if(NOT PELK_MAKE_ICON)
    message(FATAL_ERROR "the web build needs PELK_MAKE_ICON, the desktop build's make_icon (make web passes it)")
endif()
set(PELK_WEB_ICONS)
foreach(size 32 192 512)
    math(EXPR scale "${size} / 32")
    set(png ${CMAKE_BINARY_DIR}/icons/pelk-${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
        COMMAND ${PELK_MAKE_ICON} ${CMAKE_SOURCE_DIR}/assets/icon.bmp ${scale} ${png}
        DEPENDS ${PELK_MAKE_ICON} ${CMAKE_SOURCE_DIR}/assets/icon.bmp
        VERBATIM)
    list(APPEND PELK_WEB_ICONS ${png})
endforeach()
set(PELK_WEB_SHELL_SOURCE ${CMAKE_SOURCE_DIR}/platform/web/shell.html)
set(PELK_WEB_SHELL ${CMAKE_BINARY_DIR}/shell.html)
add_custom_command(OUTPUT ${PELK_WEB_SHELL}
    COMMAND ${CMAKE_COMMAND} -DSHELL=${PELK_WEB_SHELL_SOURCE} -DOUT=${PELK_WEB_SHELL}
            -DICONS=${CMAKE_BINARY_DIR}/icons -P ${CMAKE_SOURCE_DIR}/platform/web/web_shell.cmake
    DEPENDS ${PELK_WEB_SHELL_SOURCE} ${PELK_WEB_ICONS} ${CMAKE_SOURCE_DIR}/platform/web/web_shell.cmake
    VERBATIM)
add_custom_target(pelk_web_shell DEPENDS ${PELK_WEB_SHELL})
add_dependencies(pelk_web pelk_web_shell)

set(PELK_WEB_PAGE ${CMAKE_SOURCE_DIR}/platform/web/page.js)
set(PELK_WEB_MACHINE ${CMAKE_SOURCE_DIR}/platform/web/machine.js)
set_property(TARGET pelk_web APPEND PROPERTY LINK_DEPENDS "${PELK_WEB_SHELL};${PELK_WEB_PAGE};${PELK_WEB_MACHINE}")
# -O2, not -O3, at the link: -O3 drops the picture decoder's functions that
# are only reached from the JavaScript side. The HTML minifier of this
# emscripten crashes, so it stays off.
target_link_options(pelk_web PRIVATE
    -O2 -sASYNCIFY -sSTB_IMAGE=1 -sMINIFY_HTML=0 -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
    --shell-file ${PELK_WEB_SHELL} "SHELL:--pre-js ${PELK_WEB_PAGE}" "SHELL:--pre-js ${PELK_WEB_MACHINE}"
    ${PELK_WRAPS_web})
# The service worker's cache is named by the build: a hash of the three files.
add_custom_command(TARGET pelk_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFOLDER=$<TARGET_FILE_DIR:pelk_web> -P ${CMAKE_SOURCE_DIR}/platform/web/web_build_id.cmake
    VERBATIM)
