# The Windows zip is made from the Windows build (build/windows/hello.exe and
# hello-message.exe) by a script of its own (cmake -P, scripts/package.sh runs
# it); this configures that script, with the version and the release's date
# filled in.
include(${PROJECT_SOURCE_DIR}/packaging/Release.cmake)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows_zip.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/windows_zip.cmake @ONLY)
