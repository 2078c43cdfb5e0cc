# Toolchain for a cross build to one Debian architecture with Debian's cross
# compilers (g++-<triplet>), the tests run under qemu-user, or natively through
# the target's own dynamic loader on i386:
#   cmake -S . -B build/cross/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake -DHELLO_DEBIAN_ARCH=arm64
# The target's C and C++ libraries are those of the cross compiler, in
# /usr/<triplet>.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HELLO_DEBIAN_ARCH)

# The architectures, each with its GNU triplet, processor and qemu-user program.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian-architectures.txt entries REGEX "^[^#]")
set(architectures "")
set(triplet "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "[ \t]+" ";" fields "${entry}")
  list(GET fields 0 architecture)
  list(APPEND architectures ${architecture})
  if(architecture STREQUAL HELLO_DEBIAN_ARCH)
    list(GET fields 1 triplet)
    list(GET fields 2 processor)
    list(GET fields 3 qemu)
  endif()
endforeach()
list(JOIN architectures ", " architectures)
if(NOT HELLO_DEBIAN_ARCH)
  message(FATAL_ERROR "HELLO_DEBIAN_ARCH names the Debian architecture (${architectures})")
endif()
if(NOT triplet)
  message(FATAL_ERROR "No cross toolchain known for the Debian architecture ${HELLO_DEBIAN_ARCH} (known: ${architectures})")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
set(HELLO_CROSS_ROOT /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH ${HELLO_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What starts a target program here, and its option that preloads a library
# into the program (the library's path goes at the end of the last word).
# (Without qemu-user the programs still build; only their tests need it.)
# Under qemu-user (-L) a program's files are looked for below the cross root
# first, then at their own paths: the dynamic loader is the cross root's, but it
# would take the C library from /lib/<triplet> where this machine has the
# target's own (libc6:<architecture>), of another build than the loader. So the
# loader's library path, which it searches first, names the cross root's.
if(qemu STREQUAL "-")
  set(qemu "")
endif()
if(qemu)
  find_program(HELLO_QEMU ${qemu})
  if(HELLO_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${HELLO_QEMU} -L ${HELLO_CROSS_ROOT} -E LD_LIBRARY_PATH=${HELLO_CROSS_ROOT}/lib)
    set(HELLO_EMULATOR_PRELOAD -E LD_PRELOAD=)
  endif()
else()
  # The processor runs the programs itself: only the dynamic loader and the
  # libraries are the target's.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HELLO_CROSS_ROOT}/lib/ld-linux.so.2 --library-path ${HELLO_CROSS_ROOT}/lib)
  set(HELLO_EMULATOR_PRELOAD --preload "")
endif()
