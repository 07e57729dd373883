find_program(GZIP_EXECUTABLE gzip REQUIRED)

# `output`, made at build time: `source` compressed as Debian wants its
# documents, at the highest level and with no name or time stamp inside.
function(lexaro_gzip source output)
  get_filename_component(name ${output} NAME)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_EXECUTABLE} -DIN=${source} -DOUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${output})
endfunction()
