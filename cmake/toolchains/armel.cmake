# Cross build for armel (32-bit, little-endian, no built-in 128-bit
# integer, soft-float: every float operation in software), with Debian's
# g++-arm-linux-gnueabi: see debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE arm-linux-gnueabi)
set(DENSESCALE_CROSS_QEMU arm)
set(DENSESCALE_CROSS_DEB_ARCH armel)
set(DENSESCALE_CROSS_PROCESSOR armv5tel)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
