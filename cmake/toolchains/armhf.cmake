# Cross build for armhf (32-bit, little-endian, no built-in 128-bit
# integer), with Debian's g++-arm-linux-gnueabihf: see debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE arm-linux-gnueabihf)
set(DENSESCALE_CROSS_QEMU arm)
set(DENSESCALE_CROSS_DEB_ARCH armhf)
set(DENSESCALE_CROSS_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
