# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package that `cpack -G DEB` builds from the installed files. Its Depends are the
# libraries the programs link, found by dpkg-shlibdeps, and the tools a batch runs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevanto)
set(CPACK_PACKAGE_VENDOR Quillane)
set(CPACK_PACKAGE_CONTACT "Brevanto support <support@brevanto.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raise or lower the bass and treble of many MP3 files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brevanto changes the bass and the treble of many MP3 files in one
batch, in a window (with drag and drop, and Open with from the file manager)
or on the command line with brevanto-cli, which needs no display. Each file
is run through SoX's bass and treble filters, keeps its tags and is written
as MP3 at its own or a chosen bit rate.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BREVANTO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sox, libsox-fmt-mp3, ffmpeg")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_BREVANTO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageTimes.cmake)
# Folders 0755 whatever the umask (the install rules see to that), and the archive's members
# 0644 as dpkg-deb writes them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebMemberModes.cmake)
include(CPack)
