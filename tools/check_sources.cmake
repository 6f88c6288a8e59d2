# Checks the source tree's two layout rules:
# - the folders of src/ include downwards only: main, then game, then render,
#   then the level catalogue at the top of src/, then base (a folder may
#   include its own headers and those of any folder after it in this list);
# - no .cpp declares an extern variable: each global is declared once, in its
#   owner's header (C-linkage blocks are fine);
# - no test target compiles a tool's source file: a test of a tool links the
#   tool's library, so the two cannot drift apart. TEST_SOURCES names the
#   file the build writes with one "target source" line per source; ALSO
#   adds one such line (to show the rule at work).
#   cmake -DSOURCE_DIR=<repository> [-DTEST_SOURCES=<file>] [-DALSO="target source"] -P check_sources.cmake
set(LAYERS main game render . base)
set(problems)

# The layer of a folder below src/ (its place in LAYERS), into `out`.
function(layer_of dir out)
    file(RELATIVE_PATH folder ${SOURCE_DIR}/src ${dir})
    if(folder STREQUAL "")
        set(folder .)
    endif()
    list(FIND LAYERS ${folder} rank)
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE game_files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.inc)
foreach(file ${game_files})
    get_filename_component(dir ${file} DIRECTORY)
    layer_of(${dir} from_rank)
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        get_filename_component(target ${dir}/${header} ABSOLUTE)
        if(NOT EXISTS ${target})
            continue()  # from platform/ or assets/, below the game
        endif()
        get_filename_component(target_dir ${target} DIRECTORY)
        layer_of(${target_dir} to_rank)
        if(to_rank LESS from_rank)
            file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
            list(APPEND problems "${name} includes ${header}, a folder above its own")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE cpp_files ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/support/*.cpp
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/bench/*.cpp)
foreach(file ${cpp_files})
    file(STRINGS ${file} externs REGEX "^[ \t]*extern[ \t]")
    foreach(line ${externs})
        if(NOT line MATCHES "^[ \t]*extern[ \t]+\"C\"")
            file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
            list(APPEND problems "${name} declares an extern variable; declare it in its owner's header")
        endif()
    endforeach()
    if(file MATCHES "/tests/")
        file(STRINGS ${file} reaching REGEX "^#include \"[^\"]*tools/")
        if(reaching)
            file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
            list(APPEND problems "${name} includes from tools/; shared helpers live in support/")
        endif()
    endif()
endforeach()

if(TEST_SOURCES)
    file(STRINGS ${TEST_SOURCES} compiled)
    if(ALSO)
        list(APPEND compiled "${ALSO}")
    endif()
    foreach(line ${compiled})
        if(NOT line MATCHES "^([^ ]+) (.+)$")
            continue()
        endif()
        set(target ${CMAKE_MATCH_1})
        get_filename_component(source "${CMAKE_MATCH_2}" ABSOLUTE BASE_DIR ${SOURCE_DIR}/tests)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        if(name MATCHES "^tools/")
            list(APPEND problems "test target ${target} compiles ${name}; link the tool's library instead")
        endif()
    endforeach()
endif()

if(problems)
    string(REPLACE ";" "\n  " text "${problems}")
    message(FATAL_ERROR "Source layout:\n  ${text}")
endif()
