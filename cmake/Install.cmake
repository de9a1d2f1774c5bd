# Installation (cmake --install, prefix configurable) and the Debian package (cpack).
#   bin/quorvmini, bin/quorvmini-cli
#   lib/quorvmini/quorvhook.so          found by the program relative to itself
#   lib/quorvmini/quorvmini-capture     found by quorvmini-cli relative to itself
#   lib/quorvmini/quorvmini-annotate    likewise
#   lib/quorvmini/quorvmini-ocr         likewise
#   share/quorvmini/quorvmini.chm and quorvmini-help/ (the pages as plain HTML)
#   share/applications, share/metainfo, share/icons/hicolor/*/apps, share/man/man1
#   share/doc/quorvmini/copyright
include(GNUInstallDirs)
set(QUORV_APP_ID org.example.quorvane.Quorvmini)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS quorvmini quorvmini-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvhook LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvmini)
# The capture program that quorvmini-cli runs for its capture command.
install(TARGETS quorvmini-capture RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvmini)
# The annotate program that quorvmini-cli runs for its annotate command.
install(TARGETS quorvmini-annotate RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvmini)
# The recognition program that quorvmini-cli runs for its ocr command.
install(TARGETS quorvmini-ocr RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvmini)
if(QUORV_HELP_FILE)
  install(FILES ${QUORV_HELP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvmini)
endif()
install(DIRECTORY ${QUORV_HTML_HELP_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvmini)
install(FILES ${packaging}/${QUORV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${QUORV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/quorvmini.1 ${packaging}/quorvmini-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvmini)

# The program's icon at the usual sizes, scaled from its 32 x 32 picture.
find_program(QUORV_CONVERT convert)
if(NOT QUORV_CONVERT)
  message(FATAL_ERROR "ImageMagick's convert is needed for the icons (scripts/setup installs it)")
endif()
set(icon_files)
foreach(size 16 22 24 32 48 64 128 256)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/quorvmini.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${QUORV_CONVERT} ${PROJECT_SOURCE_DIR}/src/ui/seams/pictures/program.xpm
            -filter Point -resize ${size}x${size} -strip PNG32:${icon}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/ui/seams/pictures/program.xpm VERBATIM)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND icon_files ${icon})
endforeach()
add_custom_target(quorv_icons ALL DEPENDS ${icon_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvmini)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane <support@quorvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Screen capture and light image editing (Japanese interface)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What the libraries do not tell: Qt's Japanese texts, the opener, the text recognition's
# language data (Japanese across and down, English); a CHM viewer and a Japanese font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, xdg-utils, tesseract-ocr-jpn, tesseract-ocr-jpn-vert, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "kchmviewer | xchm, fonts-ipaexfont-gothic | fonts-noto-cjk")
include(CPack)
