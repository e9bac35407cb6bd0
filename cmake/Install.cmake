# What `cmake --install` puts under the prefix for a C or Java programmer: the library and its headers, a pkg-config
# file, and a package that CMake's find_package(halvenmoor) finds. The demo adds its tools and models.
include(CMakePackageConfigHelpers)

set(HALVENMOOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/halvenmoor)
set(HALVENMOOR_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(HALVENMOOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/halvenmoor)

set_target_properties(zyn_headers PROPERTIES EXPORT_NAME headers)
install(TARGETS halvenmoor zyn_headers EXPORT halvenmoor_targets)
install(DIRECTORY engine/include/zyn TYPE INCLUDE)

install(EXPORT halvenmoor_targets NAMESPACE halvenmoor:: FILE halvenmoorTargets.cmake DESTINATION ${HALVENMOOR_CMAKE_DIR})
configure_package_config_file(cmake/halvenmoorConfig.cmake.in halvenmoorConfig.cmake
                              INSTALL_DESTINATION ${HALVENMOOR_CMAKE_DIR} PATH_VARS HALVENMOOR_DATA_DIR)
# The version check also refuses a 64-bit library to a 32-bit build.
write_basic_package_version_file(halvenmoorConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/halvenmoorConfig.cmake ${PROJECT_BINARY_DIR}/halvenmoorConfigVersion.cmake
        DESTINATION ${HALVENMOOR_CMAKE_DIR})

# The prefix is found from where the file lies, so that it holds whatever --prefix the install is given.
file(RELATIVE_PATH pkgconfig_to_prefix /${HALVENMOOR_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" pkgconfig_to_prefix ${pkgconfig_to_prefix})
configure_file(cmake/halvenmoor.pc.in halvenmoor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/halvenmoor.pc DESTINATION ${HALVENMOOR_PKGCONFIG_DIR})
