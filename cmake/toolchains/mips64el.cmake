# Cross build for mips64el (64-bit, little-endian),
# with Debian's g++-mips64el-linux-gnuabi64: see debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(DENSESCALE_CROSS_QEMU mips64el)
set(DENSESCALE_CROSS_DEB_ARCH mips64el)
set(DENSESCALE_CROSS_PROCESSOR mips64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
