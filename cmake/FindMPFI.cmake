# MPFI, multiple-precision intervals over MPFR (reference enclosures in the
# tests): MPFI::MPFI, which links MPFR.
include(${CMAKE_CURRENT_LIST_DIR}/toolkit_find_library.cmake)
toolkit_find_library(MPFI HEADER mpfi.h LIBRARY mpfi DEPENDS MPFR::MPFR)
