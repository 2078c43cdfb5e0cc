# Run as a script: fails when FILE is larger than LIMIT bytes.
#   cmake -DFILE=<file> -DLIMIT=<bytes> -P CheckFileSize.cmake
file(SIZE ${FILE} size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than its limit of ${LIMIT}")
endif()
message(STATUS "${FILE}: ${size} bytes (limit ${LIMIT})")
