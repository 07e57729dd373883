# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LEXARO_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LEXARO_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LEXARO_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${LEXARO_MINGW_HOST}-windres)

# Libraries and headers come from the MinGW tree (and the toolkit's own
# prefix, given by its wx-config); build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LEXARO_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The toolkit's prefix is a root too, or its headers would be looked for
# under the MinGW tree.
if(wxWidgets_CONFIG_EXECUTABLE)
  get_filename_component(LEXARO_WX_PREFIX "${wxWidgets_CONFIG_EXECUTABLE}" DIRECTORY)
  get_filename_component(LEXARO_WX_PREFIX "${LEXARO_WX_PREFIX}" DIRECTORY)
  list(APPEND CMAKE_FIND_ROOT_PATH "${LEXARO_WX_PREFIX}")
endif()

# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
