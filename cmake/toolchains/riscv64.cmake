# Cross build for riscv64 (64-bit, little-endian),
# with Debian's g++-riscv64-linux-gnu: see debian_cross.cmake.
set(DENSESCALE_CROSS_TRIPLE riscv64-linux-gnu)
set(DENSESCALE_CROSS_QEMU riscv64)
set(DENSESCALE_CROSS_DEB_ARCH riscv64)
set(DENSESCALE_CROSS_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
