#!/usr/bin/env bash
# Makes the Debian package of the build with cpack, unpacks it with
# dpkg-deb -x and checks it: its name and control fields; that it holds the
# stripped binaries, densescale and densescale-maxmin, their compressed
# pages, the copyright file and the changelog, and nothing else; that the
# unpacked densescale runs the files in examples/ to the README's output,
# the unpacked companion writes their max-min file, and the pages render
# with man -l; that a
# binary linked with shared libraries has them in Depends; and, where
# lintian is installed, that lintian finds no error or warning. Then runs
# the README's own package command on a copy of the source tree, which must
# build the two programs alone. Exit status 77 where dpkg-deb, or a tool cpack
# needs for the package, is missing.
#
#   package_test.sh CPACK_COMMAND BUILD_DIR SOURCE_DIR STATIC_PIE ARCH [EMULATOR...]
#
# ARCH is the package's Debian architecture, empty for this machine's;
# EMULATOR the command that runs a binary for the build's machine, when
# that is another one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/shipped_checks.sh"
cpack_command=$1
build=$2
source=$3
static_pie=$4
arch=${5:-$(dpkg --print-architecture)}
shift 5
emulator=("$@")

# Skips, naming the Debian package that brings the missing tool.
need() {
  command -v "$1" > /dev/null ||
    { echo "$1 is not installed (Debian package $2): the package is not made"; exit 77; }
}
need dpkg-deb dpkg
need file file
[ "$static_pie" = ON ] || need dpkg-shlibdeps dpkg-dev
# dpkg-shlibdeps works out Depends from the libraries dpkg has installed,
# which are this machine's.
if [ "$static_pie" != ON ] && [ ${#emulator[@]} -gt 0 ]; then
  echo "a dynamically linked binary for another machine: dpkg-shlibdeps cannot work out its Depends here; the package is not made"
  exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$cpack_command" -G DEB -B "$dir/out" --config "$build/CPackConfig.cmake" > "$dir/cpack.log" 2>&1 ||
  { cat "$dir/cpack.log"; exit 1; }
debs=("$dir"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "cpack made ${#debs[@]} packages"; ls "$dir/out"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
expected_name=densescale_${version}_$arch.deb
[ "$(basename "$deb")" = "$expected_name" ] ||
  { echo "package named $(basename "$deb"), not $expected_name"; exit 1; }
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || { echo "no $field field"; exit 1; }
done
# A synopsis line, then the long description.
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || { echo "no long description"; exit 1; }

root=$dir/root
dpkg-deb -x "$deb" "$root"
binary=$root/usr/bin/densescale
page=$root/usr/share/man/man1/densescale.1.gz
doc=$root/usr/share/doc/densescale
expected_files=(usr/bin/densescale usr/bin/densescale-maxmin usr/share/doc/densescale/changelog.gz
                usr/share/doc/densescale/copyright usr/share/man/man1/densescale.1.gz
                usr/share/man/man1/densescale-maxmin.1.gz)
[ "$static_pie" != ON ] || expected_files+=(usr/share/lintian/overrides/densescale)
files=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$files" = "$(printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort)" ] ||
  { echo "the package holds other files than expected:"; echo "$files"; exit 1; }
for program in "$binary" "$root/usr/bin/densescale-maxmin"; do
  [ -x "$program" ] || { echo "not executable: $program"; exit 1; }
  file -b "$program" | grep -q ', stripped' || { echo "not stripped: $(file -b "$program")"; exit 1; }
done
head -n 1 "$doc/copyright" | grep -q '^Format: .*copyright-format/1.0/$' ||
  { echo "the copyright file is not in the machine-readable format"; exit 1; }
# The changelog's latest entry is the version packaged.
changelog_version=$(gzip -dc "$doc/changelog.gz" | sed -n '1s/^densescale (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] ||
  { echo "the changelog's latest entry is ${changelog_version:-unreadable}, the package $version"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
if [ "$static_pie" = ON ]; then
  [ -z "$depends" ] || { echo "a static-pie binary, yet Depends: $depends"; exit 1; }
else
  grep -q 'libc6' <<< "$depends" || { echo "a dynamic binary, yet Depends: ${depends:-(none)}"; exit 1; }
fi

run=$dir/run
mkdir "$run"
printf '1    0:0.260000    1:-0.200000    2:-0.744000  \n-1    0:-0.760000    1:0.710000    2:-0.040000  \n1    0:0.010000    1:0.200000    2:-1.000000  \n-1    0:0.920000    1:-0.750000    2:1.000000  \n' \
  > "$run/expected_output"
printf '4\n-10.000000,   40.000000\n0.000000,   100.000000\n0.000000,   25.000000\n1 21.500000  40.000000  3.200000  \n-1 -4.000000  85.500000  12.000000  \n1 15.250000  60.000000  0.000000  \n-1 38.000000  12.500000  25.000000  \n' \
  > "$run/expected_echo"
check_run "unpacked binary" "$binary" "$source/examples/maxmin.txt" "$source/examples/test.txt" \
  "$run/expected_output" "$run/expected_echo" "$run"
check_man_page "$page" "$run"
check_maxmin "unpacked companion" "$root/usr/bin/densescale-maxmin" "$run"
check_man_page "$root/usr/share/man/man1/densescale-maxmin.1.gz" "$run"

if command -v lintian > /dev/null; then
  # Root gets a note on standard error that says nothing of the package.
  lintian --fail-on error,warning "$deb" > "$run/lintian" 2> /dev/null ||
    { echo "lintian:"; cat "$run/lintian"; exit 1; }
  cat "$run/lintian"
else
  echo "lintian is not installed (Debian package lintian): the package was not linted"
fi

# The README's package command, all but the install, on a copy of the
# source tree: it makes one package and builds no program but densescale
# and densescale-maxmin, none of the tests or benchmarks. Only in a build for this machine, which
# the command builds for.
readme_package="not run"
if [ ${#emulator[@]} -eq 0 ]; then
  command=$(sed -n 's/^ *\(.*cpack -G DEB.*\) && apt install .*/\1/p' "$source/README.md" | head -n 1)
  [ -n "$command" ] || { echo "no package command in the README"; exit 1; }
  copy=$dir/source
  mkdir "$copy"
  tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
  (cd "$copy" && MAKEFLAGS=-j4 bash -c "$command") > "$dir/readme_package.log" 2>&1 ||
    { echo "the README's package command failed: $command"; cat "$dir/readme_package.log"; exit 1; }
  made=$(cd "$copy" && find . -name '*.deb' -not -path '*/_CPack_Packages/*')
  [ "$(wc -l <<< "$made")" -eq 1 ] && [ -n "$made" ] ||
    { echo "the README's package command made ${made:-no package}"; exit 1; }
  programs=$(cd "$(dirname "$copy/$made")" &&
             find . \( -name CMakeFiles -o -name _CPack_Packages \) -prune -o -type f -perm -u+x -print)
  [ "$(LC_ALL=C sort <<< "$programs")" = "$(printf './densescale\n./densescale-maxmin')" ] ||
    { echo "the README's package command built other programs than the two:"; echo "$programs"; exit 1; }
  readme_package="made $made"
fi
echo "made, unpacked and ran $(basename "$deb"): $(wc -l <<< "$files") files, Depends: ${depends:-(none)}; README's command: $readme_package"
