# Checks the compiled help file: an ITSF (CHM) container whose directory lists every
# page of the help folder, its table of contents and its style sheet.
if(NOT EXISTS "${CHM}")
  message(FATAL_ERROR "help file ${CHM} was not built")
endif()
file(READ "${CHM}" magic LIMIT 4 HEX)
if(NOT magic STREQUAL "49545346")  # "ITSF"
  message(FATAL_ERROR "${CHM} is no CHM file (starts with bytes ${magic})")
endif()
file(STRINGS "${CHM}" names REGEX "/[a-z]+\\.(html|css|hhc)")
string(JOIN " " listed ${names})
file(GLOB pages RELATIVE "${PAGES}" "${PAGES}/*.html" "${PAGES}/*.css" "${PAGES}/*.hhc")
list(LENGTH pages count)
if(count LESS 9)
  message(FATAL_ERROR "expected the help pages in ${PAGES}, found ${count}")
endif()
foreach(page IN LISTS pages)
  string(FIND "${listed}" "/${page}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${page} is missing from ${CHM}")
  endif()
endforeach()

# What the CHM was compiled from: the project's language is Japanese, and every page,
# the table of contents and the project are in its code page (932) and say so, with
# the same text as the UTF-8 source.
file(STRINGS "${COMPILED}/quorvmini.hhp" language REGEX "^Language=")
if(NOT language STREQUAL "Language=0x411 Japanese")
  message(FATAL_ERROR "help project language: '${language}'")
endif()
file(GLOB texts RELATIVE "${PAGES}" "${PAGES}/*.html" "${PAGES}/*.hhc" "${PAGES}/*.hhp")
foreach(name IN LISTS texts)
  execute_process(COMMAND iconv -f CP932 -t UTF-8 "${COMPILED}/${name}" OUTPUT_VARIABLE decoded
                  RESULT_VARIABLE failed)
  file(READ "${PAGES}/${name}" source)
  string(REPLACE "<meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">" source
         "${source}")
  if(failed OR NOT decoded STREQUAL source)
    message(FATAL_ERROR "${name} in the help project is not the source page in code page 932")
  endif()
  if(name MATCHES "\\.(html|hhc)$" AND NOT source MATCHES "charset=Shift_JIS")
    message(FATAL_ERROR "${name} does not declare its code page")
  endif()
endforeach()

# The plain HTML pages beside it: the UTF-8 sources themselves.
foreach(page IN LISTS pages)
  if(page MATCHES "\\.hhc$")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${PAGES}/${page}" "${HTML}/${page}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${HTML}/${page} is not the help page ${page}")
  endif()
endforeach()
message(STATUS "${CHM}: ${count} entries found; pages in code page 932; HTML pages beside it")
