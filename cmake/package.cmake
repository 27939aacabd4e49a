# The Debian package, made by `cpack -G DEB` in the build folder (see
# scripts/package.sh): the program in /usr/bin, its desktop file, icons,
# AppStream metainfo, manual page, copyright and changelog. Dependencies come
# from the libraries the program links (dpkg-shlibdeps), plus what it loads at
# run time.
install(FILES ${PROJECT_SOURCE_DIR}/data/org.quillfen.quillfen.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog are installed compressed, as Debian's
# policy asks: gzip -9n, so that the same sources give the same bytes (no name
# or time stamp inside).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed_dir ${PROJECT_BINARY_DIR}/compressed)
set(man_page ${compressed_dir}/quillfen.1.gz)
set(changelog ${compressed_dir}/changelog.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
  COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/docs/quillfen.1 > ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/quillfen.1
  VERBATIM)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
  COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/debian-metadata/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/debian-metadata/changelog
  VERBATIM)
add_custom_target(quillfen_package_docs ALL DEPENDS ${man_page} ${changelog})

install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The version has no Debian revision (the package is made here, from its own
# sources: a native package), so the changelog is changelog.gz; lintian warns
# about changelog.Debian.gz in a native package.
install(FILES ${PROJECT_SOURCE_DIR}/debian-metadata/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VENDOR "The Quillfen developers")
set(CPACK_PACKAGE_CONTACT "The Quillfen developers <quillfen@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find build by-products under a folder and delete them")
# The extended description: lines under 80 columns; cpack puts the synopsis
# above it, indents each line by one space and turns an empty line into a
# paragraph break (" .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillfen is a small desktop tool for cleaning build trees. It walks a
folder tree once, many folders at a time, and lists every file matching a
set of masks (by default the by-products of Windows toolchains, such as
*.obj and *.bak; on Linux a list of your own, such as *.o;*.a;*.pyc;*~)
with its path and size, sorted by path or size.

The files selected are deleted permanently, after a confirmation, or moved
to the desktop's freedesktop.org trash, where any trash client can restore
them. Links are never followed, and a file is removed only if it is still
the file that was listed.

The interface is in Traditional Chinese.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Folders the package creates: 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Qt loads its window-system plugin at run time, so no library names it;
# and the program loads libgit2 as a search first meets a repository
# (src/platform), so the package holding the library it was built with is
# named here.
file(REAL_PATH "${QUILLFEN_LIBGIT2_FILE}" libgit2_real)
execute_process(COMMAND dpkg-query -S "${libgit2_real}" OUTPUT_VARIABLE libgit2_owner COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^([^:]+):.*" "\\1" libgit2_package "${libgit2_owner}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ${libgit2_package}")
# Qt's own texts (buttons, the folder browser) in Chinese, and the font the
# window's Chinese texts are drawn with; the window works without either.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-arphic-uming")
# Where the program sends files; its trash is read by these clients too.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "trash-cli")
include(CPack)
