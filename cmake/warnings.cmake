# Compiler warnings for every target of the project.
add_library(memlens_warnings INTERFACE)
target_compile_options(memlens_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(MEMLENS_WERROR)
  target_compile_options(memlens_warnings INTERFACE -Werror)
endif()
