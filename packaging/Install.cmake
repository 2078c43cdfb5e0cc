# What `cmake --install` puts where. By default: the programs into bin and
# their manual pages into section 1. With HELLO_DEBIAN_LAYOUT (the Debian
# package, prefix /usr): hello into /usr/games and its page into section 6, as
# Debian lays out programs for amusement, which keeps it off the paths of
# Debian's own package of the same command name (/usr/bin/hello,
# man1/hello.1.gz); hello-message, a tool for files, into /usr/bin and its page
# into section 1; the pages gzipped.
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/packaging/Release.cmake)
option(HELLO_DEBIAN_LAYOUT "Lay out the installation as the Debian package does" OFF)

if(HELLO_DEBIAN_LAYOUT)
  set(HELLO_PROGRAM_DIR games)
  set(HELLO_MANUAL_SECTION 6)
  set(HELLO_MANUAL_TITLE "Games Manual")
  set(HELLO_MANUAL_GZIP ON)
  set(HELLO_MANUAL_SUFFIX .gz)
else()
  set(HELLO_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
  set(HELLO_MANUAL_SECTION 1)
  set(HELLO_MANUAL_TITLE "User Commands")
  set(HELLO_MANUAL_GZIP OFF)
  set(HELLO_MANUAL_SUFFIX "")
endif()
# The tool's place and section are the same in both layouts.
set(HELLO_TOOL_DIR ${CMAKE_INSTALL_BINDIR})
set(HELLO_TOOL_MANUAL_SECTION 1)

install(TARGETS hello RUNTIME DESTINATION ${HELLO_PROGRAM_DIR})
if(TARGET hello-message)
  install(TARGETS hello-message RUNTIME DESTINATION ${HELLO_TOOL_DIR})
endif()

# Each page in docs/ as it is installed, made at build time so that edits of
# the page reach the next build: its own section in the title line, and the
# sections of the pages it names.
set(HELLO_MANUAL_PAGES "")
foreach(name IN ITEMS hello hello-message)
  if(name STREQUAL "hello")
    set(section ${HELLO_MANUAL_SECTION})
    set(title ${HELLO_MANUAL_TITLE})
  else()
    set(section ${HELLO_TOOL_MANUAL_SECTION})
    set(title "User Commands")
  endif()
  set(source ${PROJECT_SOURCE_DIR}/docs/${name}.1)
  set(installed ${PROJECT_BINARY_DIR}/man/${name}.${section}${HELLO_MANUAL_SUFFIX})
  add_custom_command(OUTPUT ${installed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${installed} -DSECTION=${section}
            -DHELLO_SECTION=${HELLO_MANUAL_SECTION} -DTOOL_SECTION=${HELLO_TOOL_MANUAL_SECTION}
            "-DMANUAL=${title}" -DVERSION=${PROJECT_VERSION} "-DDATE=${HELLO_RELEASE_MONTH}"
            -DGZIP=${HELLO_MANUAL_GZIP} -P ${PROJECT_SOURCE_DIR}/packaging/manual_page.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/packaging/manual_page.cmake
    VERBATIM)
  list(APPEND HELLO_MANUAL_PAGES ${installed})
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${HELLO_MANUAL_PAGES})

if(HELLO_DEBIAN_LAYOUT)
  include(${PROJECT_SOURCE_DIR}/packaging/DebianPackage.cmake)
endif()

# The script that packs the Windows zip, also here so that the package tests
# can run it on stand-ins for the Windows programs.
include(${PROJECT_SOURCE_DIR}/packaging/WindowsZip.cmake)
