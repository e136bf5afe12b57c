# MPFR, correctly rounded floating point (the interval library's oracle for its
# elementary functions): MPFR::MPFR, which links GMP.
include(${CMAKE_CURRENT_LIST_DIR}/toolkit_find_library.cmake)
toolkit_find_library(MPFR HEADER mpfr.h LIBRARY mpfr DEPENDS GMP::GMP)
