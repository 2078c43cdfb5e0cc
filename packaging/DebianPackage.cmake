# The Debian package, made by CPack (cpack -G DEB in a build configured with
# HELLO_DEBIAN_LAYOUT=ON and the prefix /usr; scripts/package.sh does it).
#
# Its name is hello-note, its own: Debian's package `hello` owns that name. The
# command keeps the name hello, in /usr/games with its page in section 6, so
# no file of ours lies on a path of that package and both can be installed;
# the tool hello-message is in /usr/bin with its page in section 1.
set(HELLO_DEBIAN_PACKAGE hello-note)
set(HELLO_MAINTAINER "hello developers <hello@users.noreply.invalid>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
set(HELLO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${HELLO_DEBIAN_PACKAGE})

# The licence as the copyright file, the changelog gzipped, the sample files.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${HELLO_DOC_DIR} RENAME copyright)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${HELLO_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/sample/message ${PROJECT_SOURCE_DIR}/sample/greetings.txt
        DESTINATION ${HELLO_DOC_DIR}/examples)
# The users' README.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-debian.txt DESTINATION ${HELLO_DOC_DIR} RENAME README)
# The package is in the games section with a tool in /usr/bin, which lintian
# warns of unless it is told that this is meant.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${HELLO_DEBIAN_PACKAGE})

# A daily run as systemd user units, which the package does not enable: the
# service runs hello in ~/notes, the timer starts it each morning at a moment
# that varies.
configure_file(${PROJECT_SOURCE_DIR}/packaging/hello-note.service.in ${PROJECT_BINARY_DIR}/packaging/hello-note.service
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/hello-note.service ${PROJECT_SOURCE_DIR}/packaging/hello-note.timer
        DESTINATION lib/systemd/user)

# Stripped as Debian strips its programs: CPack strips them, and the
# compiler's .comment section goes as well.
foreach(program IN ITEMS ${HELLO_PROGRAM_DIR}/hello ${HELLO_TOOL_DIR}/hello-message)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\" COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${HELLO_DEBIAN_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${HELLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "greeting note with a random message of the day")
# The long description, in lines that fit 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "hello, run in a directory, picks one 80-byte record of the file message"
  "at random, seeded from the tick clock, and writes the note hello.bb: a"
  "greeting chosen by the time of day, the record, and a line holding one"
  "blank."
  "."
  "hello-message makes message files from text, lists them, adds records,"
  "checks them, and shows which record a given time will pick and how fair"
  "the draw is for a file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME ${HELLO_DEBIAN_PACKAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps would need the target's libraries installed through
  # multiarch: scripts/package.sh gives the Depends field to cpack instead
  # (packaging/cross_depends.sh).
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${HELLO_DEBIAN_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
