# morvale_set_warnings(target): the project's warning flags, errors with MORVALE_WERROR.
function(morvale_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(MORVALE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
