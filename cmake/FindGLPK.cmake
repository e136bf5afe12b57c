# GLPK, the linear-programming kit: GLPK::GLPK.
include(${CMAKE_CURRENT_LIST_DIR}/toolkit_find_library.cmake)
toolkit_find_library(GLPK HEADER glpk.h LIBRARY glpk)
