# ribbon_set_warnings(target): the one warnings policy applied to every target.
# RIBBON_WERROR turns warnings into errors (CI sets it).
option(RIBBON_WERROR "Treat compiler warnings as errors" OFF)

function(ribbon_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${RIBBON_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${RIBBON_WERROR}>:-Werror>)
  endif()
endfunction()
