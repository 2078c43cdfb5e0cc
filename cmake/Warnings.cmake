# Warnings are errors in every build of the project.
set(HELLO_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Woverloaded-virtual
  -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough -Wundef -Wmissing-declarations)
