# Tessera's own targets build warning-free on the compilers CI runs. A
# user's compiler may be newer and warn where ours did not, so warnings
# become errors only where TESSERA_WARNINGS_AS_ERRORS asks for it (CI and
# developers); third-party code built here is never held to it.
# (The flag is given by hand: CMake's COMPILE_WARNING_AS_ERROR needs 3.24.)
function(tessera_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    set(as_errors /WX)
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
    set(as_errors -Werror)
  endif()
  if(TESSERA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE ${as_errors})
  endif()
endfunction()
