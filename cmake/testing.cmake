# The one way a test executable joins the build: GoogleTest's main, the
# project's warnings, and every test it holds registered with CTest. A test
# that cannot run here (GTEST_SKIP, for example the real samples when their
# folder is absent) counts as skipped in CTest's summary, not as passed.
find_package(GTest REQUIRED)
include(GoogleTest)

# The real VICE snapshots beside the project, which some tests read when the
# folder is there.
set(MEMLENS_REAL_SAMPLES "${PROJECT_SOURCE_DIR}/../shared/samples/real" CACHE PATH
    "Folder of real VICE snapshots read by the tests that look for them")
# The snapshots of raster effects with VICE's screenshot of the frame after
# each, which the replay's tests compare when the folder is there.
set(MEMLENS_RASTER_SAMPLES "${PROJECT_SOURCE_DIR}/../shared/samples/raster" CACHE PATH
    "Folder of VICE snapshots of raster effects and their frames, read by the replay's tests")
# VICE's VIC-II test programs saved mid-run, with VICE's frame after each.
set(MEMLENS_VICII_SAMPLES "${PROJECT_SOURCE_DIR}/../shared/samples/vicii" CACHE PATH
    "Folder of VICE's VIC-II test programs' snapshots and frames, read by the replay's tests")
# The snapshots of pictures shown by register tricks (FLI, a split screen)
# with VICE's frames and the files each must give, which the rip's tests
# compare when the folder is there.
set(MEMLENS_FRAME_FILE_SAMPLES "${PROJECT_SOURCE_DIR}/../shared/samples/frame-files" CACHE PATH
    "Folder of VICE snapshots of FLI and split pictures with the files they must give, read by the rip's tests")
# The snapshots of small animated programs with VICE's frames 1 to 50 after
# each, which the many-frame replay's tests compare when the folder is there.
set(MEMLENS_ANIM_SAMPLES "${PROJECT_SOURCE_DIR}/../shared/samples/anim" CACHE PATH
    "Folder of VICE snapshots of animations and their next frames, read by the replay's tests")

# memlens_test_executable(NAME SOURCES ... [LIBRARIES ...] [DEFINITIONS ...]
#                         [DEPENDS targets the tests run, built first]
#                         [LABELS CTest labels of its tests, for ctest -L]
#                         [TIMEOUT seconds a test may take, 120 unless given])
function(memlens_test_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "TIMEOUT" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS;LABELS")
  add_executable(${name} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE ${test_LIBRARIES} GTest::gtest_main memlens_warnings)
  if(test_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${test_DEFINITIONS})
  endif()
  if(test_DEPENDS)
    add_dependencies(${name} ${test_DEPENDS})
  endif()
  if(NOT test_TIMEOUT)
    set(test_TIMEOUT 120)
  endif()
  set(test_properties TIMEOUT ${test_TIMEOUT} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(test_LABELS)
    list(APPEND test_properties LABELS "${test_LABELS}")
  endif()
  # The table rows are named; their values, which may hold pointers, stay
  # out of the test names.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${test_properties})
endfunction()
