# Cross build with Debian's cross compilers, against a folder of Debian's
# libraries for the target (tools/cross_sysroot.sh), with every target
# program that the build or the tests run started through qemu-user.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross.cmake -DPELK_CROSS_ARCH=armhf
#         -DPELK_SYSROOT=/abs/path/to/sysroot ...
# ARCH is a Debian architecture name: armhf, arm64, armel or s390x.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELK_CROSS_ARCH PELK_SYSROOT)

# Triplet, processor and emulator from the project's one table of them.
execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../tools/cross_arch.sh "${PELK_CROSS_ARCH}"
    OUTPUT_VARIABLE PELK_ARCH_LINE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE PELK_ARCH_FAILED)
if(PELK_ARCH_FAILED)
    message(FATAL_ERROR "PELK_CROSS_ARCH must be armhf, armel, arm64 or s390x, not '${PELK_CROSS_ARCH}'")
endif()
string(REPLACE " " ";" PELK_ARCH_FIELDS "${PELK_ARCH_LINE}")
list(GET PELK_ARCH_FIELDS 0 PELK_TRIPLET)
list(GET PELK_ARCH_FIELDS 1 CMAKE_SYSTEM_PROCESSOR)
list(GET PELK_ARCH_FIELDS 2 PELK_QEMU)
if(NOT IS_DIRECTORY "${PELK_SYSROOT}")
    message(FATAL_ERROR "PELK_SYSROOT '${PELK_SYSROOT}' is not a folder (tools/cross_sysroot.sh makes it)")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PELK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PELK_TRIPLET}-g++)
set(CMAKE_ASM_COMPILER ${PELK_TRIPLET}-gcc)
set(CMAKE_LIBRARY_ARCHITECTURE ${PELK_TRIPLET})
# GCC's note that ARM's passing of some arguments changed in GCC 7 concerns
# mixing objects from old compilers, which never happens here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Libraries, headers and CMake packages from the sysroot only; programs
# (pkg-config, python3, xvfb) from the host.
set(CMAKE_FIND_ROOT_PATH ${PELK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR} "${PELK_SYSROOT}/usr/lib/${PELK_TRIPLET}/pkgconfig:${PELK_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${PELK_SYSROOT}")

# The C library comes from the cross compiler; SDL's own dependencies are
# found in the sysroot when linking.
set(PELK_SYSROOT_LIBS "${PELK_SYSROOT}/usr/lib/${PELK_TRIPLET}:${PELK_SYSROOT}/lib/${PELK_TRIPLET}:${PELK_SYSROOT}/usr/lib/${PELK_TRIPLET}/pulseaudio")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link=${PELK_SYSROOT_LIBS}")

set(CMAKE_CROSSCOMPILING_EMULATOR ${PELK_QEMU} -L ${PELK_SYSROOT})
