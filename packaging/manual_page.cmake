# Makes the installed form of a manual page (cmake -P): the title line gets the
# page's section, the release's month and the project's version, references to
# the project's own pages get their sections, and with GZIP set the page is
# compressed as Debian wants it (gzip -9n: no name, no time stamp).
#   -DINPUT=page -DOUTPUT=file -DSECTION=1|6 -DHELLO_SECTION=1|6 -DTOOL_SECTION=1
#   -DMANUAL=title -DVERSION=x.y.z -DDATE="Month year" [-DGZIP=ON]
file(READ "${INPUT}" page)
string(REGEX REPLACE "(^|\n)\\.TH ([^ \n]+) [0-9]+ \"[^\"\n]*\" [^\n]*"
       "\\1.TH \\2 ${SECTION} \"${DATE}\" \"hello ${VERSION}\" \"${MANUAL}\"" page "${page}")
string(REGEX REPLACE "(\n\\.BR hello )\\([0-9]\\)" "\\1(${HELLO_SECTION})" page "${page}")
string(REGEX REPLACE "(\n\\.BR hello\\\\-message )\\([0-9]\\)" "\\1(${TOOL_SECTION})" page "${page}")
if(GZIP)
  get_filename_component(directory "${OUTPUT}" DIRECTORY)
  set(plain "${OUTPUT}.plain")
  file(WRITE "${plain}" "${page}")
  execute_process(COMMAND gzip -9n -c "${plain}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE failed)
  file(REMOVE "${plain}")
  if(failed)
    message(FATAL_ERROR "gzip failed on ${INPUT}")
  endif()
else()
  file(WRITE "${OUTPUT}" "${page}")
endif()
