# The warning set of every build of the project. Warnings are errors only with
# HELLO_WERROR (on in the presets and in CI): a newer or another compiler's new
# warning must not break a user's or a distribution's build.
option(HELLO_WERROR "Treat warnings as errors" OFF)
set(HELLO_WARNING_FLAGS
  -Wall -Wextra -Wpedantic
  -Wshadow -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Woverloaded-virtual
  -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough -Wundef -Wmissing-declarations)
if(HELLO_WERROR)
  list(APPEND HELLO_WARNING_FLAGS -Werror)
endif()
