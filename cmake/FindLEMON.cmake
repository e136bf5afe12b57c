# LEMON's graph algorithms (the network simplex is header-only): LEMON::LEMON.
include(${CMAKE_CURRENT_LIST_DIR}/toolkit_find_library.cmake)
toolkit_find_library(LEMON HEADER lemon/network_simplex.h)
