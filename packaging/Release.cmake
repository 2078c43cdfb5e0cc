# The release date beside the version of project(): the documents of every
# package show both.
set(HELLO_RELEASE_DATE "2026-12-23")
