# Cross build for s390x (64-bit, big-endian),
# with Debian's g++-s390x-linux-gnu: see debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE s390x-linux-gnu)
set(DENSESCALE_CROSS_QEMU s390x)
set(DENSESCALE_CROSS_DEB_ARCH s390x)
set(DENSESCALE_CROSS_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
