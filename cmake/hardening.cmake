# The hardening a Debian package's programs carry: fortified C library calls,
# a stack protector, read-only relocations bound at start-up, and position
# independent executables where they are linked dynamically. Left out of the
# sanitizer builds, whose runtimes bring their own checks.
option(MEMLENS_HARDENING "Build with the usual hardening flags of a packaged program" ON)
if(MEMLENS_HARDENING AND NOT MEMLENS_SANITIZE)
  # Fortification works only where the code is optimised, and glibc warns
  # (an error with -Werror) in the other builds.
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
