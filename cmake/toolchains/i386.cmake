# Cross build for i386 (32-bit, little-endian, no built-in 128-bit
# integer, SSE2 arithmetic), with Debian's g++-i686-linux-gnu: see
# debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE i686-linux-gnu)
set(DENSESCALE_CROSS_QEMU i386)
set(DENSESCALE_CROSS_DEB_ARCH i386)
set(DENSESCALE_CROSS_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
# qemu-i386 (7.2) spins for ever in pthread_create of a dynamically linked
# program; statically linked ones run. The test programs, some of which
# start threads, are linked statically here.
set(DENSESCALE_TEST_LINK_OPTIONS -static)
