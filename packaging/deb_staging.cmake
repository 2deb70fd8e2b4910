# Run by cpack on the staged tree before it is packed, to do what Debian's
# own packaging tools would: compress the manual page and the changelog as
# gzip -9n does (no name or time stamp, so that every build packs the same
# bytes), drop the compiler's .comment notes from the binary, and explain
# the one lintian warning a static-pie binary draws.
find_program(DENSESCALE_GZIP gzip REQUIRED)

# cpack works out the shared libraries with file and dpkg-shlibdeps, but
# without them it leaves Depends empty with no more than a note.
find_program(DENSESCALE_FILE file)
find_program(DENSESCALE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DENSESCALE_FILE)
  message(FATAL_ERROR "densescale: the package needs the file command (Debian package file)")
elseif(NOT CPACK_DENSESCALE_STATIC_PIE AND NOT DENSESCALE_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "densescale: the binary links shared libraries, and listing them in "
                      "the package needs dpkg-shlibdeps (Debian package dpkg-dev)")
endif()
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(read_only OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(program IN ITEMS densescale densescale-maxmin)
  execute_process(COMMAND "${DENSESCALE_GZIP}" -9nf "${staged}/${CPACK_DENSESCALE_MANDIR}/man1/${program}.1"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(changelog "${staged}/${CPACK_DENSESCALE_DOCDIR}/changelog.gz")
execute_process(COMMAND "${DENSESCALE_GZIP}" -9nc "${CPACK_DENSESCALE_CHANGELOG}"
                OUTPUT_FILE "${changelog}" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${changelog}" PERMISSIONS ${read_only})

execute_process(COMMAND "${CPACK_DENSESCALE_STRIP}" --remove-section=.comment --remove-section=.note
                        "${staged}/${CPACK_DENSESCALE_BINDIR}/densescale"
                        "${staged}/${CPACK_DENSESCALE_BINDIR}/densescale-maxmin"
                COMMAND_ERROR_IS_FATAL ANY)

# A static-pie executable is position-independent and needs no shared
# library, which lintian takes for a shared library that forgot libc.
if(CPACK_DENSESCALE_STATIC_PIE)
  set(overrides "${staged}/share/lintian/overrides/densescale")
  file(WRITE "${overrides}"
       "# A static-pie executable: position-independent, and linked with no shared library.\n"
       "densescale: shared-library-lacks-prerequisites [usr/bin/densescale]\n"
       "densescale: shared-library-lacks-prerequisites [usr/bin/densescale-maxmin]\n")
  file(CHMOD "${overrides}" PERMISSIONS ${read_only})
endif()
