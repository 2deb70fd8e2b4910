# Cross build for arm64 (64-bit, little-endian),
# with Debian's g++-aarch64-linux-gnu: see debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE aarch64-linux-gnu)
set(DENSESCALE_CROSS_QEMU aarch64)
set(DENSESCALE_CROSS_DEB_ARCH arm64)
set(DENSESCALE_CROSS_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
