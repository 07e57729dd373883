# `make package`: a Debian package of the installed layout; for the Windows
# build, `make package-windows`: a zip of it and an installer (target msi).
set(CPACK_PACKAGE_NAME lexaro)
set(CPACK_PACKAGE_VENDOR Quendale)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME lexaro-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # The installer holds what the install rules install, staged afresh from
  # the built tree, so that a file added to them needs no change here.
  set(LEXARO_MSI ${PROJECT_BINARY_DIR}/lexaro-${PROJECT_VERSION}-x64.msi)
  set(LEXARO_MSI_STAGE ${PROJECT_BINARY_DIR}/msi-stage)
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${LEXARO_MSI_STAGE}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${LEXARO_MSI_STAGE}
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make-msi.sh
            ${LEXARO_MSI_STAGE} ${PROJECT_VERSION} ${LEXARO_MSI}
    COMMENT "Building ${LEXARO_MSI}"
    VERBATIM)
  add_dependencies(msi lexaro)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_CONTACT "Quendale <lexaro@quendale.example>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocabulary trainer that shows words on a desktop card")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Lexaro keeps a small card on the desktop, above other windows, and every\n"
    "few seconds shows a term and its translation from a dictionary file. The\n"
    "show method, interval, fonts, colours and size are set in a settings\n"
    "dialog; a sample English-Russian dictionary is included.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_STRIP_FILES ON)
  # Depends comes from the libraries the program links: the wxWidgets GTK runtime.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The toolkit's own texts (its buttons and pickers) in the user's language.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wx3.2-i18n)
  # Control files readable by all, as Debian's tools expect.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Staged through DESTDIR, so that the launcher names /usr and not CPack's
  # staging folder.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr)
else()
  return()
endif()
include(CPack)
