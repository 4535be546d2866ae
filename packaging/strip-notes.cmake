# Run by CPack on the staged files before it splits the debug symbols off:
# drops the compiler's .comment and .note sections from the programs, as
# Debian's own stripping does; they serve nobody at run time.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(f IN LISTS staged)
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${f}")
    execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note "${f}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
