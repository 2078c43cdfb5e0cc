# Run as a script: links the freestanding core's objects into one and fails when
# it still needs a symbol other than the platform layer's requests, the four
# memory primitives and the compiler's own: what its support library (libgcc,
# SUPPORT_LIBRARY) defines, such as 64-bit division on 32-bit machines, and the
# tables the linker makes itself (_GLOBAL_OFFSET_TABLE_, .TOC.). Any symbol of
# the C or C++ library still fails it.
#   cmake -DLINKER=<ld> -DNM=<nm> -DOUTPUT=<file> -DOBJECT_LIST=<file, one object a line>
#         [-DSUPPORT_LIBRARY=<libgcc.a>] -P CheckFreestanding.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${OBJECT_LIST} OBJECTS)
execute_process(COMMAND ${LINKER} -r -o ${OUTPUT} ${OBJECTS} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Linking the core's objects together failed:\n${errors}")
endif()
execute_process(COMMAND ${NM} -u ${OUTPUT} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${OUTPUT}")
endif()
string(REGEX MATCHALL "U [^\n]+" entries "${undefined}")

set(compiler_symbols _GLOBAL_OFFSET_TABLE_ .TOC.)
if(SUPPORT_LIBRARY AND EXISTS "${SUPPORT_LIBRARY}")
  execute_process(COMMAND ${NM} --defined-only --format=posix "${SUPPORT_LIBRARY}"
                  OUTPUT_VARIABLE support ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${SUPPORT_LIBRARY}")
  endif()
  # "name type value size" for each global definition (T, D, R, B, ...).
  string(REGEX MATCHALL "(^|\n)[^ \n:]+ [A-Z]" definitions "${support}")
  foreach(definition IN LISTS definitions)
    string(REGEX REPLACE "^\n?([^ ]+) [A-Z]$" "\\1" name "${definition}")
    list(APPEND compiler_symbols "${name}")
  endforeach()
endif()

set(outside "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^U " "" symbol "${entry}")
  if(symbol IN_LIST compiler_symbols)
    continue()
  endif()
  if(NOT symbol MATCHES "^(_ZN8platform|memcpy$|memmove$|memset$|memcmp$)")
    list(APPEND outside "${symbol}")
  endif()
endforeach()
if(outside)
  list(JOIN outside "\n  " text)
  message(FATAL_ERROR "The core needs symbols from outside it:\n  ${text}")
endif()
