# Installation of memlens and its manual page, and a Debian package of both
# (`cpack -G DEB` in a build directory).
include(GNUInstallDirs)

install(TARGETS memlens RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/memlens.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(TARGETS memlens-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/memlens-convert.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME memlens)
set(CPACK_PACKAGE_VENDOR "quietOtter")
set(CPACK_PACKAGE_CONTACT "memlens maintainers <maintainers@users.noreply.c-seed-43ab5bf1.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "pictures and sprites from a VICE C64 snapshot")
# The package's long description, one paragraph of short lines.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "memlens reads a snapshot file of the VICE C64 emulator (*.vsf), works out"
  "where the VIC-II video chip fetched its bitmap, screen, character set and"
  "sprites, and writes what it showed as C64 files with a load address: a"
  "Koala multicolour or hires bitmap, or a PETSCII screen with its character"
  "set, and the eight sprites. Every step is reported on standard output."
  "memlens-convert turns the snapshots that VICE writes today (x64sc, format"
  "2.0) into the classic form that memlens reads.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# A static executable needs no library; a dynamic one needs what it links,
# which dpkg-shlibdeps finds where it is installed.
find_program(MEMLENS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MEMLENS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
