# Tintora as a dependency of another CMake project, installed
# (find_package(Tintora CONFIG)) or added with add_subdirectory: the same
# Tintora:: names either way. The targets keep their own names inside this
# build; EXPORT_NAME and the aliases give the names others use.
set(tintora_exported
    tintora_host_interface interface  # src/host: the plug-in's interface, headers only
    tintora_host host                 # runtime/core: loading and hosting the plug-in
    tintora_host_settings settings    # runtime/settings: settings files and looks
    tintora_host_images images        # runtime/images: image files (OpenImageIO)
    tintora_host_colour colour        # runtime/colour: colour spaces (OpenColorIO)
    tintora_host_lut lut              # runtime/lut: LUT files
    tintora_host_drawing drawing      # runtime/drawing: the panel and the control (Cairo)
    tintora_session session           # runtime/session: an instance opened as the program opens it
    tintora_layout layout             # the install layout, linked by the session
    tintora plugin                    # the plug-in (MODULE)
    tintora_cli cli)                  # the tintora program
while(tintora_exported)
  list(POP_FRONT tintora_exported target name)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL EXECUTABLE)
    add_executable(Tintora::${name} ALIAS ${target})
  else()
    add_library(Tintora::${name} ALIAS ${target})
  endif()
endwhile()

# The program and the plug-in are installed in cmake/TintoraInstall.cmake, in
# the same export set.
install(TARGETS tintora_host_interface tintora_host tintora_host_settings tintora_host_images
                tintora_host_colour tintora_host_lut tintora_host_drawing tintora_session tintora_layout
        EXPORT TintoraTargets ARCHIVE DESTINATION ${TINTORA_LIBRARY_DIR})
install(EXPORT TintoraTargets NAMESPACE Tintora:: DESTINATION ${TINTORA_CMAKE_DIR})

include(CMakePackageConfigHelpers)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TintoraConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/TintoraConfig.cmake
                              INSTALL_DESTINATION ${TINTORA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TintoraConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TintoraConfig.cmake ${PROJECT_BINARY_DIR}/TintoraConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/TintoraOpenImageIO.cmake DESTINATION ${TINTORA_CMAKE_DIR})
