# The installed package: find_package(ribbon) gives an integrator the host libraries
# (ribbon::qel, ribbon::msn), the plug-in (ribbon::plugin, to link or to load) and the plug-in's
# headers (ribbon::export, ribbon::geometry_headers).
include(CMakePackageConfigHelpers)
set(RIBBON_PACKAGE_FOLDER ${CMAKE_INSTALL_LIBDIR}/cmake/ribbon)
install(EXPORT ribbonTargets NAMESPACE ribbon:: DESTINATION ${RIBBON_PACKAGE_FOLDER})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ribbonConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ribbonConfig.cmake INSTALL_DESTINATION ${RIBBON_PACKAGE_FOLDER})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ribbonConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ribbonConfig.cmake ${PROJECT_BINARY_DIR}/ribbonConfigVersion.cmake
  DESTINATION ${RIBBON_PACKAGE_FOLDER})
