# Installs the programs, the libraries, the headers and a CMake package so that
# another project can write:
#   find_package(transport_toolkit REQUIRED)
#   target_link_libraries(app PRIVATE transport_toolkit::monge)
include(CMakePackageConfigHelpers)

install(TARGETS interval expression domain mesh lp monge ilogic toolkit_warnings
        EXPORT transport_toolkit_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/transport_toolkit
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/transport_toolkit)
install(FILES ${PROJECT_BINARY_DIR}/ilogic.o DESTINATION ${CMAKE_INSTALL_LIBDIR})

foreach(_dir interval expression domain mesh lp monge iboolean)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_dir}/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/transport_toolkit/${_dir}
          FILES_MATCHING PATTERN "*.h")
endforeach()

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
install(FILES ${PROJECT_BINARY_DIR}/transport_toolkitConfig.cmake
              ${PROJECT_BINARY_DIR}/transport_toolkitConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/transport_toolkit)
