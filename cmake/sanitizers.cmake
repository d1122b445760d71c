# Sanitizer build and start-up friendly linking.
if(MEMLENS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# memlens runs for about a millisecond, so loading shared libraries and
# running their initialisers is a large share of what a user waits for.
# A static executable has neither; sanitizer runtimes cannot be linked
# statically, so a sanitized build keeps dynamic linking. A static
# executable is not position independent: it is loaded where it was linked.
#
# memlens_link_for_start_up(TARGET [KEEPS_SYSTEM_LIBRARIES])
# KEEPS_SYSTEM_LIBRARIES: the program links a library of the system that
# stays shared (memlens-png: libpng, which Debian wants no copy of in a
# program); only the C++ runtime, most of the loading and relocating, is
# linked into it.
function(memlens_link_for_start_up target)
  cmake_parse_arguments(PARSE_ARGV 1 link "KEEPS_SYSTEM_LIBRARIES" "" "")
  if(NOT MEMLENS_STATIC OR MEMLENS_SANITIZE)
    return()
  endif()
  if(link_KEEPS_SYSTEM_LIBRARIES)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  else()
    target_link_options(${target} PRIVATE -static)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # CMake asks for -no-pie where the code is not position independent;
      # with -static clang's driver has nothing to do with it and says so.
      target_link_options(${target} PRIVATE -Wno-unused-command-line-argument)
    endif()
  endif()
endfunction()
