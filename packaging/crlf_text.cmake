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
# CMake gives every time of every entry (modified, accessed, created) the
# moment SOURCE_DATE_EPOCH names, by default the release's
# (HELLO_RELEASE_EPOCH, packaging/Release.cmake).
function(hello_zip directory archive)
  set(given "$ENV{SOURCE_DATE_EPOCH}")
  if(given STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${HELLO_RELEASE_EPOCH}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${archive}" --format=zip ${ARGN}
                  WORKING_DIRECTORY "${directory}" RESULT_VARIABLE failed)
  set(ENV{SOURCE_DATE_EPOCH} "${given}")
  if(failed)
    message(FATAL_ERROR "could not make ${archive}")
  endif()
endfunction()
