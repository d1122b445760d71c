# Sanitizer build and start-up friendly linking.
if(MEMLENS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# memlens runs for about a millisecond, so loading shared libraries and
# running their initialisers is a large share of what a user waits for.
# A static executable has neither; sanitizer runtimes cannot be linked
# statically, so a sanitized build keeps dynamic linking.
# A static executable is not position independent: it is loaded where it
# was linked.
function(memlens_link_for_start_up target)
  if(MEMLENS_STATIC AND NOT MEMLENS_SANITIZE)
    target_link_options(${target} PRIVATE -static)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()
