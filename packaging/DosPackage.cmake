# The DOS package in the FreeDOS layout, made by CPack (cpack -G ZIP in the dos
# build; scripts/package.sh does it): HELLO.ZIP holding APPINFO/HELLO.LSM,
# BIN/HELLO.COM, DOC/HELLO/ with the README, the licence and the sample
# MESSAGE, and SOURCE/HELLO/SOURCES.ZIP with the project's sources; every name
# in 8.3 form and every text with CR LF line ends.
include(${PROJECT_SOURCE_DIR}/packaging/Release.cmake)
include(${PROJECT_SOURCE_DIR}/packaging/crlf_text.cmake)
# The package is published nowhere yet; the LSM says so, and where its source is.
set(HELLO_PRIMARY_SITE "none; the source is SOURCE\\HELLO\\SOURCES.ZIP of this package")

set(texts ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${texts})
configure_file(${PROJECT_SOURCE_DIR}/packaging/HELLO.LSM.in ${texts}/HELLO.LSM.lf @ONLY)
hello_crlf_text(${texts}/HELLO.LSM.lf ${texts}/HELLO.LSM "CP437")
hello_crlf_text(${PROJECT_SOURCE_DIR}/packaging/README-dos.txt ${texts}/README.TXT "CP437")
hello_crlf_text(${PROJECT_SOURCE_DIR}/LICENSE ${texts}/LICENSE.TXT "CP437")
# The texts are made when the build is configured: a change to them configures anew.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/packaging/README-dos.txt ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/HELLO.LSM.in)

install(FILES ${texts}/HELLO.LSM DESTINATION APPINFO)
install(PROGRAMS ${PROJECT_BINARY_DIR}/HELLO.COM DESTINATION BIN)
install(FILES ${texts}/README.TXT ${texts}/LICENSE.TXT DESTINATION DOC/HELLO)
install(FILES ${PROJECT_SOURCE_DIR}/sample/message DESTINATION DOC/HELLO RENAME MESSAGE)
# The sources, zipped when the package is made (they are not part of a build).
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DSOURCE_DIR=${PROJECT_SOURCE_DIR}\"
    \"-DOUTPUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/SOURCE/HELLO/SOURCES.ZIP\"
    \"-DSTAGE=${PROJECT_BINARY_DIR}/packaging/sources\" -DHELLO_RELEASE_EPOCH=${HELLO_RELEASE_EPOCH}
    -P \"${PROJECT_SOURCE_DIR}/packaging/source_zip.cmake\" COMMAND_ERROR_IS_FATAL ANY)")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME hello)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME HELLO)
set(CPACK_ARCHIVE_FILE_EXTENSION ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
