# Cross build for powerpc, a Debian port (32-bit, big-endian, no built-in
# 128-bit integer), with Debian's g++-powerpc-linux-gnu: see
# debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE powerpc-linux-gnu)
set(DENSESCALE_CROSS_QEMU ppc)
set(DENSESCALE_CROSS_DEB_ARCH powerpc)
set(DENSESCALE_CROSS_PROCESSOR ppc)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
