# Where the program, the plug-in, the looks, the colour config and the Python module live, under
# the install prefix and in the build tree. The install rules, the build
# tree's output folders and tintora_layout.h (how the program and the module
# find the others at run time) all take them from here. The layout is fixed
# rather than GNUInstallDirs', so that the program finds the plug-in from its
# own folder under any prefix (Debian's multiarch libdir would break that).
set(TINTORA_PROGRAM_DIR bin)
set(TINTORA_PLUGIN_DIR lib/tintora)
# The program's commands that read or write image files, in a library of its
# own in the plug-in's folder (beside the program in the build tree), opened
# only when such a command runs.
set(TINTORA_FILES_LIBRARY libtintora-files.so)
set(TINTORA_LOOKS_DIR share/tintora/presets)
set(TINTORA_COLOUR_DIR share/tintora/ocio)
set(TINTORA_PYTHON_DIR lib/python3/dist-packages)
# frei0r hosts look for filters in lib/frei0r-1 (and FREI0R_PATH).
set(TINTORA_FREI0R_DIR lib/frei0r-1)
# For another CMake project building a host: the headers, included as
# "host/..." and "runtime/<folder>/...", the static libraries and TintoraConfig.cmake.
set(TINTORA_INCLUDE_DIR include/tintora)
set(TINTORA_LIBRARY_DIR lib)
set(TINTORA_CMAKE_DIR lib/cmake/Tintora)
# The build tree holds the plug-in beside the program and the looks and the
# colour config where an install puts them; the module is built into its own folder, so that
# PYTHONPATH=build/python imports it.
set(TINTORA_BUILD_PYTHON_DIR python)
# The frei0r filter alone in its folder, so that FREI0R_PATH=build/frei0r-1 finds it.
set(TINTORA_BUILD_FREI0R_DIR frei0r-1)
# The GIMP plug-in: a folder of its name holding the program of its name, in
# GIMP's plug-in folder; the build tree holds it at the same place, so that
# from it the program's folder is the same way off in both.
set(TINTORA_GIMP_PLUGIN_DIR lib/gimp/2.0/plug-ins/tintora)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${TINTORA_PROGRAM_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${TINTORA_PROGRAM_DIR})

# The same places as paths relative to the program's and the module's folder.
file(RELATIVE_PATH TINTORA_PROGRAM_TO_PLUGIN /p/${TINTORA_PROGRAM_DIR} /p/${TINTORA_PLUGIN_DIR})
file(RELATIVE_PATH TINTORA_PROGRAM_TO_LOOKS /p/${TINTORA_PROGRAM_DIR} /p/${TINTORA_LOOKS_DIR})
file(RELATIVE_PATH TINTORA_PROGRAM_TO_COLOUR /p/${TINTORA_PROGRAM_DIR} /p/${TINTORA_COLOUR_DIR})
file(RELATIVE_PATH TINTORA_PROGRAM_TO_PYTHON /p/${TINTORA_PROGRAM_DIR} /p/${TINTORA_PYTHON_DIR})
file(RELATIVE_PATH TINTORA_PYTHON_TO_PROGRAM /p/${TINTORA_PYTHON_DIR} /p/${TINTORA_PROGRAM_DIR})
file(RELATIVE_PATH TINTORA_BUILD_PYTHON_TO_PROGRAM /p/${TINTORA_BUILD_PYTHON_DIR} /p/${TINTORA_PROGRAM_DIR})
file(RELATIVE_PATH TINTORA_FREI0R_TO_PROGRAM /p/${TINTORA_FREI0R_DIR} /p/${TINTORA_PROGRAM_DIR})
file(RELATIVE_PATH TINTORA_BUILD_FREI0R_TO_PROGRAM /p/${TINTORA_BUILD_FREI0R_DIR} /p/${TINTORA_PROGRAM_DIR})
file(RELATIVE_PATH TINTORA_GIMP_TO_PROGRAM /p/${TINTORA_GIMP_PLUGIN_DIR} /p/${TINTORA_PROGRAM_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/tintora_layout.h.in ${PROJECT_BINARY_DIR}/include/tintora_layout.h
               @ONLY)
add_library(tintora_layout INTERFACE)
target_include_directories(tintora_layout INTERFACE $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
