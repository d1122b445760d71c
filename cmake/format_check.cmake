# A test that every source is laid out as .clang-format says: part of the
# check preset, so CI fails on a file that clang-format would change.
option(MEMLENS_FORMAT_CHECK "Add a test that runs clang-format --dry-run --Werror over the sources" OFF)
if(NOT MEMLENS_FORMAT_CHECK)
  return()
endif()
find_program(MEMLENS_CLANG_FORMAT NAMES clang-format-14 clang-format REQUIRED)
set(memlens_formatted_sources)
foreach(folder IN ITEMS common c64 vice driver snapshot video export picture machine companion convert png rip tools tests fuzz bench)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cc ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  list(APPEND memlens_formatted_sources ${folder_sources})
endforeach()
add_test(NAME clang_format
  COMMAND ${MEMLENS_CLANG_FORMAT} --dry-run --Werror ${memlens_formatted_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
