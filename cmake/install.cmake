# Installing the programs, the libraries, their public headers and a CMake package,
# so that another project can write:
#   find_package(transport_toolkit REQUIRED)
#   target_link_libraries(app PRIVATE transport_toolkit::expression)
include(CMakePackageConfigHelpers)

# toolkit_install(<target> <header>...): installs the library and the headers of
# its folder that a caller includes (the chief header and what it includes), and
# exports it as transport_toolkit::<target>. A new library needs this one call
# (or PUBLIC_HEADERS in toolkit_library) and nothing else.
function(toolkit_install name)
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${name}
          EXPORT transport_toolkit_targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/transport_toolkit
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/transport_toolkit)
  if(ARGN)
    install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/transport_toolkit/${_folder})
  endif()
endfunction()

# The package files: the exported targets, a config that finds the outside
# libraries with the Find modules installed next to it, and the version file.
function(toolkit_install_package)
  install(EXPORT transport_toolkit_targets
          NAMESPACE transport_toolkit::
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/transport_toolkit)
  configure_package_config_file(
    ${PROJECT_SOURCE_DIR}/cmake/transport_toolkitConfig.cmake.in
    ${PROJECT_BINARY_DIR}/transport_toolkitConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/transport_toolkit)
  write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/transport_toolkitConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  list(TRANSFORM TOOLKIT_DEPENDENCIES PREPEND ${PROJECT_SOURCE_DIR}/cmake/Find
       OUTPUT_VARIABLE _find_modules)
  list(TRANSFORM _find_modules APPEND .cmake)
  install(FILES ${PROJECT_BINARY_DIR}/transport_toolkitConfig.cmake
                ${PROJECT_BINARY_DIR}/transport_toolkitConfigVersion.cmake
                ${PROJECT_SOURCE_DIR}/cmake/toolkit_find_library.cmake
                ${_find_modules}
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/transport_toolkit)
endfunction()
