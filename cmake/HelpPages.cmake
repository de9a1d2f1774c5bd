# Writes the help pages of SOURCE into DEST for the CHM compiler: every text file in
# the code page of the help project's language (932, Japanese), HTML pages declaring
# it, because CHM viewers read the table of contents, the index and the pages by the
# project's language. The source pages stay UTF-8 (they are installed as plain HTML).
file(GLOB files RELATIVE "${SOURCE}" "${SOURCE}/*")
file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
foreach(name IN LISTS files)
  if(name MATCHES "\\.(html|hhc|hhk|hhp)$")
    file(READ "${SOURCE}/${name}" text)
    string(REPLACE "<meta charset=\"utf-8\">"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">" text "${text}")
    file(WRITE "${DEST}/${name}.utf8" "${text}")
    execute_process(COMMAND iconv -f UTF-8 -t CP932 "${DEST}/${name}.utf8"
                    OUTPUT_FILE "${DEST}/${name}" RESULT_VARIABLE failed ERROR_VARIABLE why)
    if(failed)
      message(FATAL_ERROR "${name} has characters outside code page 932: ${why}")
    endif()
    file(REMOVE "${DEST}/${name}.utf8")
  else()
    file(COPY "${SOURCE}/${name}" DESTINATION "${DEST}")
  endif()
endforeach()
