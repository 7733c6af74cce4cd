# tintora_fuzz_target_library(<name>)
# The fuzz targets as one static library, linked with everything they drive:
# the plug-in's areas (statically, so the fuzzer sees inside them) and the
# reference host. The fuzzer programs and the corpus replay test share it.
function(tintora_fuzz_target_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_target.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(${name} PUBLIC tintora_host_images tintora_host_settings tintora_host_drawing tintora_shell
                                       tintora_engine tintora_render tintora_params tintora_ui kest)
endfunction()
