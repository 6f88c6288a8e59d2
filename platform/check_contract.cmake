# Compares the SDL functions the game's library (LIBRARY) calls, as nm lists
# its undefined symbols, with the platform contract (CONTRACT, sdl_calls.def).
# Fails when the game calls one the contract does not list, or the contract
# lists one the game no longer calls. DROP names a call to leave out of the
# contract, so that a test can show the check failing.
#   cmake -DNM=nm -DLIBRARY=libpelk_core.a -DCONTRACT=sdl_calls.def [-DDROP=SDL_Delay] -P check_contract.cmake
execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -u ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "U SDL_[A-Za-z0-9_]+" found "${undefined}")
set(called)
foreach(symbol ${found})
    string(SUBSTRING "${symbol}" 2 -1 name)
    list(APPEND called ${name})
endforeach()
list(REMOVE_DUPLICATES called)

file(STRINGS ${CONTRACT} lines REGEX "^SDL_(CALL|WRAPPED)\\(")
set(listed)
foreach(line ${lines})
    if(line MATCHES "^SDL_CALL\\((SDL_[A-Za-z0-9_]+)\\)$")
        list(APPEND listed ${CMAKE_MATCH_1})
    elseif(line MATCHES "^SDL_WRAPPED\\([^,]+, *(SDL_[A-Za-z0-9_]+),")
        list(APPEND listed ${CMAKE_MATCH_1})
    else()
        message(FATAL_ERROR "${CONTRACT}: cannot read \"${line}\"")
    endif()
endforeach()
if(DROP)
    list(REMOVE_ITEM listed ${DROP})
endif()

set(unlisted ${called})
list(REMOVE_ITEM unlisted ${listed})
set(unused ${listed})
list(REMOVE_ITEM unused ${called})
if(unlisted)
    message(FATAL_ERROR "The game calls SDL functions that platform/sdl_calls.def does not list: ${unlisted}. "
                        "Add each with the machines that must take it over.")
endif()
if(unused)
    message(FATAL_ERROR "platform/sdl_calls.def lists SDL functions the game no longer calls: ${unused}")
endif()
list(LENGTH called count)
message(STATUS "The game's ${count} SDL calls match the platform contract")
