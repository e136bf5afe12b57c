# toolkit_find_library(<Package> HEADER <file> [LIBRARY <name>] [DEPENDS <target>...])
# finds one outside library and makes the imported target <Package>::<Package>
# (a linked library, or headers only when no LIBRARY is named), which links its
# DEPENDS. Every Find module of the toolkit is this one call, so the build and the
# installed package locate their dependencies the same way and name them only by
# imported targets, never by path.
include_guard(GLOBAL)
include(FindPackageHandleStandardArgs)

macro(toolkit_find_library package)
  cmake_parse_arguments(_tfl "" "HEADER;LIBRARY" "DEPENDS" ${ARGN})
  find_path(${package}_INCLUDE_DIR ${_tfl_HEADER})
  set(_tfl_required ${package}_INCLUDE_DIR)
  if(_tfl_LIBRARY)
    find_library(${package}_LIBRARY ${_tfl_LIBRARY})
    list(APPEND _tfl_required ${package}_LIBRARY)
  endif()
  find_package_handle_standard_args(${package} REQUIRED_VARS ${_tfl_required})
  if(${package}_FOUND AND NOT TARGET ${package}::${package})
    if(_tfl_LIBRARY)
      add_library(${package}::${package} UNKNOWN IMPORTED)
      set_target_properties(${package}::${package} PROPERTIES IMPORTED_LOCATION
                                                              "${${package}_LIBRARY}")
    else()
      add_library(${package}::${package} INTERFACE IMPORTED)
    endif()
    set_target_properties(${package}::${package} PROPERTIES
                          INTERFACE_INCLUDE_DIRECTORIES "${${package}_INCLUDE_DIR}"
                          INTERFACE_LINK_LIBRARIES "${_tfl_DEPENDS}")
  endif()
endmacro()
