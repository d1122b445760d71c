# Installation of the programs and their manual pages, and a Debian package
# of them (`cpack -G DEB` in a build directory).
include(GNUInstallDirs)

install(TARGETS memlens RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS memlens-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS memlens-png RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS memlens-rip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The compilers' version notes (.comment) are of no use in an installed
# program; Debian's own packaging removes them too.
if(CMAKE_OBJCOPY)
  foreach(program memlens memlens-convert memlens-png memlens-rip)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")")
  endforeach()
endif()

# Manual pages are installed compressed, as Debian policy asks; gzip -n
# keeps the name and time stamp out, so the same page always gives the same
# bytes.
find_program(MEMLENS_GZIP gzip REQUIRED)
function(memlens_install_man_page page)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${MEMLENS_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${page} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}
    VERBATIM)
  string(MAKE_C_IDENTIFIER ${page} target_name)
  add_custom_target(man_${target_name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
memlens_install_man_page(memlens.1)
memlens_install_man_page(memlens-convert.1)
memlens_install_man_page(memlens-png.1)
memlens_install_man_page(memlens-rip.1)

# What every Debian package carries in its documentation folder: the
# copyright notice and the change log, compressed.
set(memlens_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/memlens)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright DESTINATION ${memlens_doc_dir})
set(memlens_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${memlens_changelog}
  COMMAND ${MEMLENS_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/changelog > ${memlens_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/changelog
  VERBATIM)
add_custom_target(memlens_changelog ALL DEPENDS ${memlens_changelog})
install(FILES ${memlens_changelog} DESTINATION ${memlens_doc_dir})

# The one lintian finding that is a choice, with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME memlens)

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
  "2.0) into the classic form that memlens reads. memlens-png draws the"
  "screen of a snapshot, or a file memlens wrote, as a PNG picture."
  "memlens-rip takes snapshots and folders of them and writes, for each"
  "snapshot, every graphic the VIC-II was using: the screen, memlens's"
  "files, the font and the sprites (SpritePad files, with all the sprite"
  "blocks of the video bank) as C64 files and PNG pictures, a JSON"
  "description, and one HTML page to browse the whole run.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Installed programs carry no debugging symbols (Debian policy); the build
# directory keeps the unstripped ones for addr2line.
set(CPACK_STRIP_FILES ON)
# A static executable needs no library; a dynamic one needs what it links
# (memlens-png: libpng), which dpkg-shlibdeps finds where it is installed.
find_program(MEMLENS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MEMLENS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
