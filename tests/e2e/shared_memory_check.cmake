# Before and after the end-to-end tests: libfaketime keeps two files in /dev/shm
# for each process it runs in, and a run that ends without its clean-up (a case
# killed halfway) leaves them behind.
#   cmake -DSTEP=before|after -DRUN_LOG=<file> -P shared_memory_check.cmake
# `before` empties the run log the tests write ("started <pid>", "cleaned
# <pid>"); `after` removes what is left of every run started but not cleaned up
# and fails when there was any, so the suite leaves /dev/shm as it found it.
cmake_minimum_required(VERSION 3.25)

file(GLOB fake_time_files RELATIVE /dev/shm /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*)
list(LENGTH fake_time_files fake_time_count)

if(STEP STREQUAL "before")
  file(WRITE "${RUN_LOG}" "")
  file(WRITE "${RUN_LOG}.count" "${fake_time_count}")
  message(STATUS "faketime files in /dev/shm before the end-to-end tests: ${fake_time_count}")
  return()
endif()

if(NOT STEP STREQUAL "after")
  message(FATAL_ERROR "STEP must be before or after")
endif()
set(count_before "?")
if(EXISTS "${RUN_LOG}.count")
  file(READ "${RUN_LOG}.count" count_before)
endif()
set(started "")
set(cleaned "")
if(EXISTS "${RUN_LOG}")
  file(STRINGS "${RUN_LOG}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^started ([0-9]+)$")
      list(APPEND started "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^cleaned ([0-9]+)$")
      list(APPEND cleaned "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
list(LENGTH started run_count)
if(cleaned)
  list(REMOVE_ITEM started ${cleaned})
endif()
set(left "")
foreach(pid IN LISTS started)
  foreach(name faketime_shm_${pid} sem.faketime_sem_${pid})
    if(EXISTS "/dev/shm/${name}")
      list(APPEND left "${name}")
      file(REMOVE "/dev/shm/${name}")
    endif()
  endforeach()
endforeach()
message(STATUS "faketime files in /dev/shm: ${count_before} before the end-to-end tests, "
               "${fake_time_count} after their ${run_count} runs (other processes' included)")
if(left)
  string(REPLACE ";" " " left "${left}")
  message(FATAL_ERROR "runs ended without their clean-up left in /dev/shm (now removed): ${left}")
endif()
