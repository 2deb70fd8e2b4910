# Cross build for ppc64el (64-bit, little-endian),
# with Debian's g++-powerpc64le-linux-gnu: see debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE powerpc64le-linux-gnu)
set(DENSESCALE_CROSS_QEMU ppc64le)
set(DENSESCALE_CROSS_DEB_ARCH ppc64el)
set(DENSESCALE_CROSS_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
