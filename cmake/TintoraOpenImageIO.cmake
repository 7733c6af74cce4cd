# Debian's OpenImageIO package names OpenCV's header folder among its include
# paths without depending on OpenCV; drop include paths that do not exist.
# Included after find_package(OpenImageIO) by the build and by an installed
# TintoraConfig.cmake alike.
get_target_property(tintora_oiio_includes OpenImageIO::OpenImageIO INTERFACE_INCLUDE_DIRECTORIES)
set(tintora_oiio_existing)
foreach(dir ${tintora_oiio_includes})
  if(EXISTS ${dir})
    list(APPEND tintora_oiio_existing ${dir})
  endif()
endforeach()
set_target_properties(OpenImageIO::OpenImageIO PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                          "${tintora_oiio_existing}")
