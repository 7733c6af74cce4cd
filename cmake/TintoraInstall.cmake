# What `cmake --install` puts under the prefix, and the .deb CPack makes of
# it, in the layout of cmake/TintoraLayout.cmake.
#
# The man page and the shell completions are made at build time by the built
# program from its own command-line definitions, so every option is defined
# once. The build tree holds them where an install puts them.

# The man page is installed compressed, as Debian's policy asks (gzip -9n:
# no name or time stamp in it, so the package is reproducible).
set(tintora_man_page ${PROJECT_BINARY_DIR}/share/man/man1/tintora.1.gz)
set(tintora_bash_completion ${PROJECT_BINARY_DIR}/share/bash-completion/completions/tintora)
set(tintora_zsh_completion ${PROJECT_BINARY_DIR}/share/zsh/vendor-completions/_tintora)
add_custom_command(
  OUTPUT ${tintora_man_page} ${tintora_bash_completion} ${tintora_zsh_completion}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share/man/man1
          ${PROJECT_BINARY_DIR}/share/bash-completion/completions
          ${PROJECT_BINARY_DIR}/share/zsh/vendor-completions
  COMMAND tintora_cli help-man -o ${PROJECT_BINARY_DIR}/share/man/man1/tintora.1
  COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/share/man/man1/tintora.1
  COMMAND tintora_cli help-completion bash -o ${tintora_bash_completion}
  COMMAND tintora_cli help-completion zsh -o ${tintora_zsh_completion}
  DEPENDS tintora_cli
  COMMENT "Making the man page and the shell completions from the program")
add_custom_target(tintora_help_files ALL DEPENDS ${tintora_man_page} ${tintora_bash_completion}
                                                 ${tintora_zsh_completion})

# Neither the program nor the plug-in links a shared library of the project
# (the areas are static; the files library is opened, not linked), so no RPATH
# is needed; the build tree's is dropped.
install(TARGETS tintora_cli EXPORT TintoraTargets RUNTIME DESTINATION ${TINTORA_PROGRAM_DIR})
install(TARGETS tintora EXPORT TintoraTargets LIBRARY DESTINATION ${TINTORA_PLUGIN_DIR})
# The program's commands that read or write image files, which it opens from
# the plug-in's folder; private to the program, so not exported.
install(TARGETS tintora_files LIBRARY DESTINATION ${TINTORA_PLUGIN_DIR})
install(FILES ${tintora_man_page} DESTINATION share/man/man1)
install(FILES ${tintora_bash_completion} DESTINATION share/bash-completion/completions)
install(FILES ${tintora_zsh_completion} DESTINATION share/zsh/vendor-completions)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/farm/tintora-dask DESTINATION ${TINTORA_PROGRAM_DIR})

# The documents keep the source tree's layout under share/doc/tintora, so that
# every link between them, and to their pictures and example presets, works
# where they are installed as it does in the repository.
set(tintora_doc_dir share/doc/tintora)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md
              ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${tintora_doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${tintora_doc_dir}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.json")
install(FILES ${PROJECT_SOURCE_DIR}/farm/README.md DESTINATION ${tintora_doc_dir}/farm)
install(FILES ${PROJECT_SOURCE_DIR}/hostapp/python/README.md DESTINATION ${tintora_doc_dir}/hostapp/python)
install(FILES ${PROJECT_SOURCE_DIR}/hostapp/adapters/gimp/README.md
        DESTINATION ${tintora_doc_dir}/hostapp/adapters/gimp)

set(CPACK_PACKAGE_NAME tintora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tintora developers <tintora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Hue, saturation and lightness image-effect plug-in, with its host and program")
set(CPACK_PACKAGE_DESCRIPTION
    "Tintora shifts the hue, saturation and lightness of an image as a whole or per colour range, \
or colourises it, at 8, 16 and 32-bit float per channel. The package holds the plug-in, the \
reference host's tintora program (render, lut, demo, studio ...), a library of looks, the \
Python module, its man page and shell completions.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for this Python (its file name carries the
# version) and imports numpy when it loads; neither shows as a library
# dependency.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.99), python3-numpy")
# farm/tintora-dask runs its chunks on Dask, which the rest does without.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS python3-distributed)
set(CPACK_STRIP_FILES ON)
# A project that adds Tintora with add_subdirectory packages itself.
if(PROJECT_IS_TOP_LEVEL)
  include(CPack)
endif()
