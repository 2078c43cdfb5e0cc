# What `cmake --install` puts where. By default: the programs into bin and
# their manual pages into section 1. With HELLO_DEBIAN_LAYOUT (the Debian
# package, prefix /usr): the programs into /usr/games and their pages, gzipped,
# into section 6, as Debian lays out programs for amusement; that keeps every
# file off the paths of Debian's own package of the same command name
# (/usr/bin/hello, man1/hello.1.gz).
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

install(TARGETS hello RUNTIME DESTINATION ${HELLO_PROGRAM_DIR})
if(TARGET hello-message)
  install(TARGETS hello-message RUNTIME DESTINATION ${HELLO_PROGRAM_DIR})
endif()

# Each page in docs/ as it is installed, made at build time so that edits of
# the page reach the next build.
set(HELLO_MANUAL_PAGES "")
foreach(name IN ITEMS hello hello-message)
  set(source ${PROJECT_SOURCE_DIR}/docs/${name}.1)
  set(installed ${PROJECT_BINARY_DIR}/man/${name}.${HELLO_MANUAL_SECTION}${HELLO_MANUAL_SUFFIX})
  add_custom_command(OUTPUT ${installed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${installed} -DSECTION=${HELLO_MANUAL_SECTION}
            "-DMANUAL=${HELLO_MANUAL_TITLE}" -DVERSION=${PROJECT_VERSION} "-DDATE=${HELLO_RELEASE_MONTH}"
            -DGZIP=${HELLO_MANUAL_GZIP}
            -P ${PROJECT_SOURCE_DIR}/packaging/manual_page.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/packaging/manual_page.cmake
    VERBATIM)
  list(APPEND HELLO_MANUAL_PAGES ${installed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${HELLO_MANUAL_PAGES})
install(FILES ${HELLO_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${HELLO_MANUAL_SECTION})

if(HELLO_DEBIAN_LAYOUT)
  include(${PROJECT_SOURCE_DIR}/packaging/DebianPackage.cmake)
endif()

# The script that packs the Windows zip, also here so that the package tests
# can run it on stand-ins for the Windows programs.
include(${PROJECT_SOURCE_DIR}/packaging/WindowsZip.cmake)
