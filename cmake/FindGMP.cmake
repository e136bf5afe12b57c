# GMP, the multiple-precision integers under MPFR: GMP::GMP.
include(${CMAKE_CURRENT_LIST_DIR}/toolkit_find_library.cmake)
toolkit_find_library(GMP HEADER gmp.h LIBRARY gmp)
