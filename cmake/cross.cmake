# Cross build with Debian's cross compilers, against a folder of Debian's
# libraries for the target (tools/cross_sysroot.sh), with every target
# program that the build or the tests run started through qemu-user.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross.cmake -DPELK_CROSS_ARCH=armhf
#         -DPELK_SYSROOT=/abs/path/to/sysroot ...
# ARCH is a Debian architecture name: armhf, arm64, armel or s390x.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELK_CROSS_ARCH PELK_SYSROOT)

if(PELK_CROSS_ARCH STREQUAL "armhf")
    set(PELK_TRIPLET arm-linux-gnueabihf)
    set(CMAKE_SYSTEM_PROCESSOR arm)
    set(PELK_QEMU qemu-arm)
elseif(PELK_CROSS_ARCH STREQUAL "armel")
    set(PELK_TRIPLET arm-linux-gnueabi)
    set(CMAKE_SYSTEM_PROCESSOR arm)
    set(PELK_QEMU qemu-arm)
elseif(PELK_CROSS_ARCH STREQUAL "arm64")
    set(PELK_TRIPLET aarch64-linux-gnu)
    set(CMAKE_SYSTEM_PROCESSOR aarch64)
    set(PELK_QEMU qemu-aarch64)
elseif(PELK_CROSS_ARCH STREQUAL "s390x")
    set(PELK_TRIPLET s390x-linux-gnu)
    set(CMAKE_SYSTEM_PROCESSOR s390x)
    set(PELK_QEMU qemu-s390x)
else()
    message(FATAL_ERROR "PELK_CROSS_ARCH must be armhf, armel, arm64 or s390x, not '${PELK_CROSS_ARCH}'")
endif()
if(NOT IS_DIRECTORY "${PELK_SYSROOT}")
    message(FATAL_ERROR "PELK_SYSROOT '${PELK_SYSROOT}' is not a folder (tools/cross_sysroot.sh makes it)")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PELK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PELK_TRIPLET}-g++)
set(CMAKE_ASM_COMPILER ${PELK_TRIPLET}-gcc)
set(CMAKE_LIBRARY_ARCHITECTURE ${PELK_TRIPLET})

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
