# What every cross build with one of Debian's cross compilers shares. Each
# toolchain file beside this one names its machine and includes it:
#
#   set(DENSESCALE_CROSS_TRIPLE s390x-linux-gnu)  # the compilers' prefix
#   set(DENSESCALE_CROSS_QEMU s390x)              # qemu-user's name for it
#   set(DENSESCALE_CROSS_DEB_ARCH s390x)          # Debian's name for it
#   set(DENSESCALE_CROSS_PROCESSOR s390x)         # CMAKE_SYSTEM_PROCESSOR
#
# The compilers are TRIPLE-g++ and TRIPLE-gcc (Debian packages g++-TRIPLE
# and gcc-TRIPLE), the target's libraries and headers under /usr/TRIPLE.
# Tests run under qemu-user (Debian package qemu-user), with that tree as
# the root where the target's dynamic loader and libraries are found.
# GoogleTest for the target is found under $DENSESCALE_CROSS_PREFIX, where
# .ci/cross.sh installs it. A toolchain file may also set
# DENSESCALE_TEST_LINK_OPTIONS, for the test programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${DENSESCALE_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${DENSESCALE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DENSESCALE_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${DENSESCALE_CROSS_TRIPLE})
if(DEFINED ENV{DENSESCALE_CROSS_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{DENSESCALE_CROSS_PREFIX})
endif()
# Programs are the build machine's; libraries, headers and packages the
# target's alone, so that none of the build machine's is linked by mistake.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${DENSESCALE_CROSS_QEMU} -L /usr/${DENSESCALE_CROSS_TRIPLE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DENSESCALE_CROSS_DEB_ARCH})
