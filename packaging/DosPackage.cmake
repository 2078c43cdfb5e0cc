# The DOS package in the FreeDOS layout, made by CPack (cpack -G ZIP in the dos
# build; scripts/package.sh does it): HELLO.ZIP holding APPINFO/HELLO.LSM,
# BIN/HELLO.COM, and DOC/HELLO/ with the README, the licence and the sample
# MESSAGE, every name in 8.3 form and every text with CR LF line ends.
include(${PROJECT_SOURCE_DIR}/packaging/Release.cmake)
include(${PROJECT_SOURCE_DIR}/packaging/crlf_text.cmake)
set(HELLO_PRIMARY_SITE "none yet (built from its source)" CACHE STRING "Where the DOS package is published")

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

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME hello)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME HELLO)
set(CPACK_ARCHIVE_FILE_EXTENSION ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
