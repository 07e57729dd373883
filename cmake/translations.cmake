# The program's texts in other languages: po/<language>.po, one file a
# language. At build time the sources' marked texts make a template, every
# catalogue is checked against it (a text it lacks, leaves untranslated or
# marks fuzzy fails the build) and compiled with `msgfmt --check`.
find_program(XGETTEXT_EXECUTABLE xgettext REQUIRED)
find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
find_program(MSGCMP_EXECUTABLE msgcmp REQUIRED)

file(GLOB LEXARO_MARKED_SOURCES CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/src/*/*.cpp)
list(SORT LEXARO_MARKED_SOURCES)
# po/lexaro.pot is made the same way (`cmake --build build --target pot`),
# with file names but no line numbers, so that it changes only with the texts.
set(LEXARO_XGETTEXT_COMMAND
  ${XGETTEXT_EXECUTABLE} --language=C++ --from-code=UTF-8 --keyword=_ --keyword=_N:1,2 --keyword=wxTRANSLATE --keyword=N_
  --add-comments=TRANSLATORS: --add-location=file --sort-by-file
  --package-name=${PROJECT_NAME} --package-version=${PROJECT_VERSION}
  --copyright-holder=the\ Lexaro\ developers --msgid-bugs-address=lexaro@quendale.example)
# The launcher's names, comment and keywords join them, from its template.
set(LEXARO_DESKTOP_TEMPLATE data/linux/share/applications/com.quendale.Lexaro.desktop.in)
set(LEXARO_XGETTEXT_DESKTOP_COMMAND
  ${XGETTEXT_EXECUTABLE} --join-existing --language=Desktop --add-location=file
  ${LEXARO_DESKTOP_TEMPLATE})
set(LEXARO_POT ${PROJECT_BINARY_DIR}/lexaro.pot)
add_custom_command(OUTPUT ${LEXARO_POT}
  COMMAND ${LEXARO_XGETTEXT_COMMAND} --output=${LEXARO_POT} ${LEXARO_MARKED_SOURCES}
  COMMAND ${LEXARO_XGETTEXT_DESKTOP_COMMAND} --output=${LEXARO_POT}
  DEPENDS ${LEXARO_MARKED_SOURCES} ${LEXARO_DESKTOP_TEMPLATE}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  VERBATIM)
add_custom_target(pot
  COMMAND ${LEXARO_XGETTEXT_COMMAND} --output=po/lexaro.pot ${LEXARO_MARKED_SOURCES}
  COMMAND ${LEXARO_XGETTEXT_DESKTOP_COMMAND} --output=po/lexaro.pot
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  VERBATIM)

# The toolkit's own catalogues for Windows, built from its source package
# (scripts/windows.sh fetches its locale folder); Debian's wx3.2-i18n serves Linux.
if(WIN32)
  set(LEXARO_WX_LOCALE_DIR "" CACHE PATH "The toolkit's translations (locale/*.po of its sources)")
  if(NOT EXISTS "${LEXARO_WX_LOCALE_DIR}")
    message(FATAL_ERROR "LEXARO_WX_LOCALE_DIR names no folder of the toolkit's translations")
  endif()
endif()

# The build folder holds every catalogue beside the program, where the
# program looks (<language>/lexaro.mo, on Linux in the layout of the C
# library's gettext, <language>/LC_MESSAGES/lexaro.mo, which the command
# sender reads); installed, they go into share/locale/<language>/LC_MESSAGES
# on Linux and stay beside the program on Windows.
file(GLOB LEXARO_CATALOGS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
set(LEXARO_COMPILED_CATALOGS)
foreach(po IN LISTS LEXARO_CATALOGS)
  get_filename_component(language ${po} NAME_WE)
  if(WIN32)
    set(mo ${PROJECT_BINARY_DIR}/${language}/lexaro.mo)
  else()
    set(mo ${PROJECT_BINARY_DIR}/${language}/LC_MESSAGES/lexaro.mo)
  endif()
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -DMSGFMT=${MSGFMT_EXECUTABLE} -DMSGCMP=${MSGCMP_EXECUTABLE}
            -DPO=${po} -DPOT=${LEXARO_POT} -DMO=${mo}
            -P ${PROJECT_SOURCE_DIR}/cmake/compile_catalog.cmake
    DEPENDS ${po} ${LEXARO_POT} ${PROJECT_SOURCE_DIR}/cmake/compile_catalog.cmake
    VERBATIM)
  list(APPEND LEXARO_COMPILED_CATALOGS ${mo})
  if(WIN32)
    set(wx_mo ${PROJECT_BINARY_DIR}/${language}/wxstd-3.2.mo)
    add_custom_command(OUTPUT ${wx_mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${language}
      COMMAND ${MSGFMT_EXECUTABLE} --check --output-file=${wx_mo} ${LEXARO_WX_LOCALE_DIR}/${language}.po
      DEPENDS ${LEXARO_WX_LOCALE_DIR}/${language}.po
      VERBATIM)
    list(APPEND LEXARO_COMPILED_CATALOGS ${wx_mo})
    install(FILES ${mo} ${wx_mo} DESTINATION ${language})
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endif()
endforeach()
# The launcher, translated, still a template for the installed paths
# (cmake/install_launcher.cmake.in).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_custom_command(OUTPUT ${LEXARO_TRANSLATED_LAUNCHER}
    COMMAND ${CMAKE_COMMAND} -DMSGFMT=${MSGFMT_EXECUTABLE}
            -DTEMPLATE=${PROJECT_SOURCE_DIR}/${LEXARO_DESKTOP_TEMPLATE}
            -DOUTPUT=${LEXARO_TRANSLATED_LAUNCHER} "-DCATALOGS=${LEXARO_CATALOGS}"
            -P ${PROJECT_SOURCE_DIR}/cmake/translate_desktop.cmake
    DEPENDS ${LEXARO_CATALOGS} ${LEXARO_COMPILED_CATALOGS} ${PROJECT_SOURCE_DIR}/${LEXARO_DESKTOP_TEMPLATE}
            ${PROJECT_SOURCE_DIR}/cmake/translate_desktop.cmake
    VERBATIM)
  list(APPEND LEXARO_COMPILED_CATALOGS ${LEXARO_TRANSLATED_LAUNCHER})
endif()
add_custom_target(translations ALL DEPENDS ${LEXARO_COMPILED_CATALOGS})
add_dependencies(lexaro translations)
