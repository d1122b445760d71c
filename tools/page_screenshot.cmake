# A picture of a page as headless Chromium shows it in a window of 1000 x 900
# pixels, for the README: cmake -DCHROMIUM=... -DPAGE=... -DPICTURE=... -P.
# The browser gets a fresh profile, removed afterwards; as root it runs
# without its sandbox, which refuses to start as root.
foreach(required IN ITEMS CHROMIUM PAGE PICTURE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "page_screenshot.cmake needs -D${required}=...")
  endif()
endforeach()
get_filename_component(page_path "${PAGE}" ABSOLUTE)
get_filename_component(picture_path "${PICTURE}" ABSOLUTE)
get_filename_component(picture_folder "${picture_path}" DIRECTORY)
set(profile "${picture_folder}/.chromium-profile")
file(REMOVE_RECURSE "${profile}")

execute_process(COMMAND id -u OUTPUT_VARIABLE user_id OUTPUT_STRIP_TRAILING_WHITESPACE)
set(sandbox_option)
if(user_id STREQUAL "0")
  set(sandbox_option --no-sandbox)
endif()

execute_process(
  COMMAND "${CHROMIUM}" --headless --disable-gpu --no-first-run --disable-background-networking
          --disable-component-update --disable-sync --disable-crash-reporter --hide-scrollbars
          --user-data-dir=${profile} ${sandbox_option}
          --window-size=1000,900 --screenshot=${picture_path} "file://${page_path}"
  RESULT_VARIABLE result
  OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${profile}")
if(NOT result EQUAL 0 OR NOT EXISTS "${picture_path}")
  message(FATAL_ERROR "${CHROMIUM} did not take the picture of ${page_path} (status ${result})")
endif()
message(STATUS "The page of the demo's rip: ${picture_path}")
