# Fails the build when a .COM program passes its size limit (and removes it, so
# that the next build links it again): cmake -DCOM=file -DMAX_BYTES=n -P this.
file(SIZE "${COM}" bytes)
if(bytes GREATER MAX_BYTES)
  file(REMOVE "${COM}")
  message(FATAL_ERROR "${COM} is ${bytes} bytes, more than its limit of ${MAX_BYTES}")
endif()
message(STATUS "${COM}: ${bytes} bytes (limit ${MAX_BYTES})")
