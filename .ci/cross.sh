#!/usr/bin/env bash
# Builds densescale and its whole test suite for another Debian architecture
# with Debian's cross compiler and runs the suite under qemu-user.
#
#   bash .ci/cross.sh [--install] ARCH
#
# ARCH is one of arm64, armel, armhf, i386, mips64el, powerpc, ppc64el,
# riscv64, s390x, each with its toolchain file in cmake/toolchains/. The
# build goes to build-cross-ARCH/, GoogleTest for the target (from Debian's source
# package googletest, in /usr/src/googletest) to build-cross-ARCH/googletest/.
# Without --install the script installs nothing and stops, naming the Debian
# packages, when a tool is missing; with it, it installs them with apt-get.
#
# Environment: CMAKE_BUILD_PARALLEL_LEVEL, the compilers run at once, and
# CTEST_PARALLEL_LEVEL, the tests run at once (default: one a core, and as
# many tests as compilers).
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/debian_packages.sh

install=false
if [ "${1:-}" = --install ]; then
  install=true
  shift
fi
[ $# -eq 1 ] || { echo "usage: bash .ci/cross.sh [--install] ARCH" >&2; exit 2; }
arch=$1
# The toolchain file of each architecture names its compilers' prefix and
# qemu-user's name for it.
toolchain=$PWD/cmake/toolchains/$arch.cmake
if ! [[ $arch =~ ^[a-z0-9]+$ ]] || [ ! -f "$toolchain" ]; then
  known=$(cd cmake/toolchains && ls ./*.cmake | sed 's|^\./||; s|\.cmake$||' | grep -vx debian_cross)
  echo "cross.sh: unknown architecture \"$arch\" ($(echo $known | sed 's/ /, /g'))" >&2
  exit 2
fi
# toolchain_setting NAME: the value the toolchain file sets NAME to.
toolchain_setting() { sed -n "s/^set($1 \([^ )]*\))$/\1/p" "$toolchain"; }
triple=$(toolchain_setting DENSESCALE_CROSS_TRIPLE)
qemu=$(toolchain_setting DENSESCALE_CROSS_QEMU)
[ -n "$triple" ] && [ -n "$qemu" ] ||
  { echo "cross.sh: $toolchain names no DENSESCALE_CROSS_TRIPLE or DENSESCALE_CROSS_QEMU" >&2; exit 2; }

# Debian packages the cross build needs, each checked by a file it installs.
packages=(
  cmake:/usr/bin/cmake
  make:/usr/bin/make
  googletest:/usr/src/googletest/CMakeLists.txt
  qemu-user:/usr/bin/qemu-$qemu
  "g++-$triple:/usr/bin/$triple-g++"
  "gcc-$triple:/usr/bin/$triple-gcc"
)
mapfile -t missing < <(missing_packages "${packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  if ! $install; then
    echo "cross.sh: missing Debian packages: ${missing[*]} (or run with --install)" >&2
    exit 1
  fi
  install_packages "${missing[@]}"
fi

build=build-cross-$arch
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}
export DENSESCALE_CROSS_PREFIX=$PWD/$build/googletest/install

start=$SECONDS
# GoogleTest is built once for the target and kept, with a stamp of what it
# was built by: the toolchain files, the cross compilers and GoogleTest's
# sources. When any of them changes, it is built again from scratch.
stamp=$build/googletest/stamp
identity=$(cat "$toolchain" cmake/toolchains/debian_cross.cmake
  "$triple-g++" --version
  "$triple-gcc" --version
  dpkg-query -W -f='${Version}\n' googletest 2> /dev/null || true)
if [ ! -f "$DENSESCALE_CROSS_PREFIX/include/gtest/gtest.h" ] || [ ! -f "$stamp" ] ||
  [ "$(cat "$stamp")" != "$identity" ]; then
  rm -rf "$build/googletest"
  cmake -S /usr/src/googletest -B "$build/googletest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$DENSESCALE_CROSS_PREFIX" \
    > "$build.googletest.log" 2>&1 &&
    cmake --build "$build/googletest/build" -j "$jobs" >> "$build.googletest.log" 2>&1 &&
    cmake --install "$build/googletest/build" >> "$build.googletest.log" 2>&1 ||
    { cat "$build.googletest.log"; exit 1; }
  rm -f "$build.googletest.log"
  printf '%s\n' "$identity" > "$stamp"
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DDENSESCALE_TESTS=ON
cmake --build "$build" -j "$jobs"
echo "cross.sh: $arch built in $((SECONDS - start)) s"
# Under the emulator a test takes many times as long as at home, and a fault
# that hangs one test may hang many: the first failure stops the run (the
# tests already started run to their end or their time limit), so that CI
# reports it in minutes rather than running out of time.
ctest --test-dir "$build" --output-on-failure --no-tests=error --stop-on-failure
echo "cross.sh: $arch built and tested in $((SECONDS - start)) s"
