# Text for DOS and Windows: line ends as CR LF, and for DOS the characters of
# code page 437 (iconv; characters that code page lacks become their nearest
# ASCII). Also the zip archives of the DOS and Windows packages.

# hello_crlf_text(input output encoding): encoding "" keeps UTF-8.
function(hello_crlf_text input output encoding)
  if(encoding STREQUAL "")
    file(READ "${input}" text)
  else()
    execute_process(COMMAND iconv -f UTF-8 -t ${encoding}//TRANSLIT "${input}"
                    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "iconv could not convert ${input} to ${encoding}")
    endif()
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${output}" "${text}")
endfunction()

# hello_zip(directory archive entries...): a zip of the entries of `directory`
# (deflate), with fixed time stamps so that the same files give the same zip:
# with SOURCE_DATE_EPOCH set, CMake gives every time of every entry (modified,
# accessed, created) that moment; otherwise the entries are modified on a
# fixed date.
function(hello_zip directory archive)
  set(stamp --mtime=2026-12-23)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(stamp "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${archive}" --format=zip ${stamp} ${ARGN}
                  WORKING_DIRECTORY "${directory}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${archive}")
  endif()
endfunction()
