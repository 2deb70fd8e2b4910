# The Debian package, made in a release build by `cpack -G DEB`:
# densescale_<version>_<arch>.deb with the stripped binaries, densescale and
# its companion densescale-maxmin, their manual pages,
# the copyright file and the changelog, and the shared libraries it needs
# worked out from the binary (none for a static-pie one).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME densescale)
set(CPACK_PACKAGE_VENDOR "the densescale authors")
set(CPACK_PACKAGE_CONTACT "densescale authors <densescale@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scale dense samples onto [-1, +1] by per-feature bounds")
set(CPACK_PACKAGE_DESCRIPTION [[
densescale prepares labelled numeric test data for classifier toolkits.
It reads samples in dense form (an integer label, then one real per
feature), maps every value onto the straight line that takes its
feature's two bounds to -1 and +1, echoes what it reads on standard
output, and writes the samples in indexed form (the label, then
index:value pairs).

Numbers are read exactly as the C library's fscanf reads them with %d
and %f, and written exactly as printf writes them with %f, so the output
matches theirs byte for byte.

Its companion, densescale-maxmin, writes the max-min file from a training
file's bounds and checks both input files' shape line by line, so that a
mistake the format lets through is caught before a run.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# `cmake --install` writes the page as it is; the package gets what Debian's
# own tools would make of the staged tree (see deb_staging.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_staging.cmake)
set(CPACK_DENSESCALE_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(CPACK_DENSESCALE_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_DENSESCALE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_DENSESCALE_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_DENSESCALE_STRIP ${CMAKE_STRIP})
set(CPACK_DENSESCALE_STATIC_PIE ${densescale_static_pie})

# The tools cpack -G DEB needs; dpkg-shlibdeps only for a binary linked with
# shared libraries.
set(deb_tools dpkg-deb:dpkg file:file)
if(NOT densescale_static_pie)
  list(APPEND deb_tools dpkg-shlibdeps:dpkg-dev)
endif()
name_missing_tools("cpack -G DEB cannot make the package" ${deb_tools})

include(CPack)
