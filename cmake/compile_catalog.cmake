# cmake -DMSGFMT=... -DMSGCMP=... -DPO=<language>.po -DPOT=<template> -DMO=<output> -P compile_catalog.cmake
# A catalogue that lacks a text of the template, leaves one untranslated or
# marks one fuzzy stops the build; so does one that msgfmt --check rejects.
execute_process(COMMAND ${MSGCMP} ${PO} ${POT} RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "${PO} does not translate every text of the program:\n${said}")
endif()
get_filename_component(folder ${MO} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=${MO} ${PO}
  RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed OR said MATCHES "fuzzy|untranslated")
  file(REMOVE ${MO})
  message(FATAL_ERROR "${PO} cannot be compiled as it is:\n${said}")
endif()
