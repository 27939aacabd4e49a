# The Debian package, made by `cpack -G DEB` in the build folder (see
# scripts/package.sh): the program in /usr/bin, its desktop file, icons and
# AppStream metainfo. Dependencies come from the libraries the program links
# (dpkg-shlibdeps), plus what it loads at run time.
install(FILES ${PROJECT_SOURCE_DIR}/data/org.quillfen.quillfen.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VENDOR "Quillfen")
set(CPACK_PACKAGE_CONTACT "Quillfen developers <quillfen@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find build by-products under a folder and delete them")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillfen walks a folder tree once and lists every file matching a set of masks
(by default the by-products of building software, such as *.obj and *.bak),
with its path and size. The files selected are deleted permanently or moved
to the desktop's trash.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugin at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The font the window's Chinese texts are drawn with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming")
include(CPack)
