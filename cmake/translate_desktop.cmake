# cmake -DMSGFMT=... -DTEMPLATE=<entry> -DOUTPUT=<entry> -DCATALOGS=<a.po;b.po> -P translate_desktop.cmake
# The launcher with the names, comments and keywords of every catalogue
# (Name[ru]=...), one language after the other.
set(current ${TEMPLATE})
set(step 0)
foreach(po IN LISTS CATALOGS)
  get_filename_component(language ${po} NAME_WE)
  math(EXPR step "${step} + 1")
  set(next ${OUTPUT}.${step})
  execute_process(COMMAND ${MSGFMT} --desktop --template=${current} -l ${language} -o ${next} ${po}
    RESULT_VARIABLE failed ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "${po} cannot translate the launcher:\n${said}")
  endif()
  if(NOT current STREQUAL TEMPLATE)
    file(REMOVE ${current})
  endif()
  set(current ${next})
endforeach()
file(COPY_FILE ${current} ${OUTPUT})
if(NOT current STREQUAL TEMPLATE)
  file(REMOVE ${current})
endif()
