# The handheld port's build: the cross compiler against an older Debian root
# (tools/cross_sysroot.sh ARCH DIR old-build, Debian bullseye with glibc
# 2.31), so that the game runs on the firmwares' older C libraries.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/port.cmake -DPELK_CROSS_ARCH=arm64
#         -DPELK_SYSROOT=/abs/path/to/root ...
# The host's cross compiler brings a newer C library and C++ run-time of its
# own, and its headers and start files come before a --sysroot's. So the C
# headers, the start files (crt1.o and the like: the old
# __libc_start_main) and the C++ headers and run-time are all the root's, and
# the C++ run-time and libgcc are linked in statically: the game then needs
# no GLIBCXX version at all, and no C library symbol newer than the root's.
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE PELK_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB PELK_OLD_CXX LIST_DIRECTORIES true "${PELK_SYSROOT}/usr/include/c++/*")
list(LENGTH PELK_OLD_CXX PELK_OLD_CXX_COUNT)
if(NOT PELK_OLD_CXX_COUNT EQUAL 1 OR NOT IS_DIRECTORY "${PELK_GCC_INCLUDE}")
    message(FATAL_ERROR "port: want one C++ library in ${PELK_SYSROOT}/usr/include/c++ and the compiler's own headers")
endif()
get_filename_component(PELK_OLD_GCC "${PELK_OLD_CXX}" NAME)

set(PELK_ROOT_INCLUDE "-isystem ${PELK_GCC_INCLUDE} -isystem ${PELK_SYSROOT}/usr/include/${PELK_TRIPLET} -isystem ${PELK_SYSROOT}/usr/include")
string(APPEND CMAKE_C_FLAGS_INIT " -nostdinc ${PELK_ROOT_INCLUDE}")
string(APPEND CMAKE_ASM_FLAGS_INIT " -nostdinc ${PELK_ROOT_INCLUDE}")
string(APPEND CMAKE_CXX_FLAGS_INIT " -nostdinc -nostdinc++ -isystem ${PELK_OLD_CXX} -isystem ${PELK_SYSROOT}/usr/include/${PELK_TRIPLET}/c++/${PELK_OLD_GCC} -isystem ${PELK_OLD_CXX}/backward ${PELK_ROOT_INCLUDE}")
# -L before the compiler's own folders: the root's libstdc++.a and libgcc.a.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " --sysroot=${PELK_SYSROOT} -B${PELK_SYSROOT}/usr/lib/${PELK_TRIPLET}/ -L${PELK_SYSROOT}/usr/lib/gcc/${PELK_TRIPLET}/${PELK_OLD_GCC} -static-libstdc++ -static-libgcc")
