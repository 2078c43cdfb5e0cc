# Makes the zip of the project's sources for the DOS package's SOURCE\HELLO\
# (cmake -P): every file of the source tree as a tarball of it holds them, the
# same from a checkout and from such a tarball. In a git checkout these are the
# files git keeps or would keep (tracked, and new ones it does not ignore);
# elsewhere every file but those the tree's .gitignore names. The files are
# copied with fixed modes (0755 where the owner may run them, otherwise 0644)
# and zipped in name order with the dates of hello_zip, so that the same
# sources give the same zip whatever the umask or the order of the folders.
#   -DSOURCE_DIR=tree -DOUTPUT=zip -DSTAGE=scratch folder -DHELLO_RELEASE_EPOCH=seconds
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/crlf_text.cmake")

execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE no_git)
if(NOT no_git)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${SOURCE_DIR}" source)
endif()
if(NOT no_git AND top STREQUAL source)
  execute_process(COMMAND git -C "${SOURCE_DIR}" -c core.quotePath=off ls-files --cached --others --exclude-standard
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git could not list the files of ${SOURCE_DIR}")
  endif()
  string(REPLACE "\n" ";" files "${listing}")
  # A file that git keeps but that is gone from the tree is not part of it.
  set(present "")
  foreach(file IN LISTS files)
    if(NOT file STREQUAL "" AND EXISTS "${SOURCE_DIR}/${file}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${file}")
      list(APPEND present "${file}")
    endif()
  endforeach()
  set(files ${present})
else()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false "${SOURCE_DIR}/*")
  list(FILTER files EXCLUDE REGEX "^\\.git(/|$)")
  # The patterns of .gitignore as git reads them: a leading or inner slash ties
  # a pattern to the top of the tree, a trailing one to folders, * and ? stay
  # within one name.
  if(EXISTS "${SOURCE_DIR}/.gitignore")
    file(STRINGS "${SOURCE_DIR}/.gitignore" patterns)
    foreach(pattern IN LISTS patterns)
      string(STRIP "${pattern}" pattern)
      if(pattern STREQUAL "" OR pattern MATCHES "^[#!]")
        continue()
      endif()
      set(after "(/|$)")
      if(pattern MATCHES "/$")
        set(after "/")
        string(REGEX REPLACE "/$" "" pattern "${pattern}")
      endif()
      set(before "(^|/)")
      if(pattern MATCHES "/")
        set(before "^")
        string(REGEX REPLACE "^/" "" pattern "${pattern}")
      endif()
      string(REGEX REPLACE "([][.+^$(){}|\\\\])" "\\\\\\1" pattern "${pattern}")
      string(REPLACE "*" "[^/]*" pattern "${pattern}")
      string(REPLACE "?" "[^/]" pattern "${pattern}")
      list(FILTER files EXCLUDE REGEX "${before}${pattern}${after}")
    endforeach()
  endif()
endif()
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "no source files found in ${SOURCE_DIR}")
endif()

# The files the owner may run, as find sees them (not looking into the builds).
execute_process(COMMAND find . ( -path ./.git -o -path ./build ) -prune -o -type f -perm -u+x -print
                WORKING_DIRECTORY "${SOURCE_DIR}"
                OUTPUT_VARIABLE runnable RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "find could not list ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" runnable "${runnable}")
list(TRANSFORM runnable REPLACE "^\\./" "")

file(REMOVE_RECURSE "${STAGE}")
foreach(file IN LISTS files)
  get_filename_component(folder "${STAGE}/${file}" DIRECTORY)
  set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(file IN_LIST runnable)
    list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
  file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${folder}" FILE_PERMISSIONS ${mode})
endforeach()
get_filename_component(OUTPUT "${OUTPUT}" ABSOLUTE)
get_filename_component(output_folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_folder}")
file(REMOVE "${OUTPUT}")
hello_zip("${STAGE}" "${OUTPUT}" ${files})
file(REMOVE_RECURSE "${STAGE}")
