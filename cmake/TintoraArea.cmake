# tintora_area(NAME <target> [DEPS <areas>...])
# An area of the plug-in: a static library from every .cpp file of the calling
# folder (src/<folder>), or an interface library when the folder holds only
# headers. An area links only the areas it names, and it may name only areas
# made before it: src/CMakeLists.txt adds the areas from the bottom layer up,
# so the areas cannot depend on one another in a cycle.
#
# Its headers are included as "<folder>/name.h" from a folder of the build
# tree that holds a link to src/<folder> and nothing else. An area's include
# path is therefore its own folder and those of the areas below it: a header
# of an area above it is not found.
function(tintora_area)
  cmake_parse_arguments(A "" "NAME" "DEPS" ${ARGN})
  foreach(dep ${A_DEPS})
    get_property(dep_folder TARGET ${dep} PROPERTY TINTORA_AREA_FOLDER)
    if(NOT dep_folder)
      message(FATAL_ERROR "${A_NAME} links ${dep}, which is not an area made before it")
    endif()
  endforeach()

  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(include_root ${PROJECT_BINARY_DIR}/area_includes/${folder})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${A_NAME} STATIC ${sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_include_directories(${A_NAME} PUBLIC $<BUILD_INTERFACE:${include_root}>)
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
    # Nothing of the plug-in's insides is visible outside the shared library.
    set_target_properties(${A_NAME} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
  else()
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE $<BUILD_INTERFACE:${include_root}>)
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
  endif()
  set_property(TARGET ${A_NAME} PROPERTY TINTORA_AREA_FOLDER ${folder})

  # The layers check compares every include with these.
  set(dep_folders)
  foreach(dep ${A_DEPS})
    get_property(dep_folder TARGET ${dep} PROPERTY TINTORA_AREA_FOLDER)
    list(APPEND dep_folders ${dep_folder})
  endforeach()
  list(JOIN dep_folders " " dep_text)
  set_property(GLOBAL APPEND_STRING PROPERTY TINTORA_AREA_GRAPH "${folder}: ${dep_text}\n")
endfunction()

# tintora_write_area_graph(<file>)
# Writes every area made so far with the areas it links, one area a line.
function(tintora_write_area_graph file)
  get_property(graph GLOBAL PROPERTY TINTORA_AREA_GRAPH)
  file(WRITE ${file} "${graph}")
endfunction()

# tintora_test_labels(<labels>...)
# Every test of the calling folder carries these labels, the tiers it belongs
# to (see the README's tests section):
#   unit     code linked into the test itself, nothing loaded or run
#   plug-in  the built plug-in, loaded as a host loads it
#   program  the built tintora program, run as a user runs it
#   browser  the studio's page in a real browser
#   slow     a test that takes seconds on its own
# A folder's label reaches tests that gtest_discover_tests finds only when
# they run, which a test property given at configure time cannot.
function(tintora_test_labels)
  if(NOT ARGN)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no labels; every test belongs to a tier")
  endif()
  set_property(DIRECTORY APPEND PROPERTY LABELS ${ARGN})
endfunction()

# tintora_test_folder(NAME <executable> LABELS <labels>... [DEPS <targets>...]
#                     [SUPPORT <files>...])
# One GoogleTest executable from every .cpp file of the calling folder and
# the named files of tests/support/, its tests labelled with
# tintora_test_labels. Tests see the whole plug-in tree (they test its
# insides) and the shared test helpers as "test_support/<file>.h", from a
# folder that holds only that name, so a test's include never stands for a
# file of src/ it does not mean.
function(tintora_test_folder)
  cmake_parse_arguments(A "" "NAME" "DEPS;LABELS;SUPPORT" ${ARGN})
  tintora_test_labels(${A_LABELS})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  list(TRANSFORM A_SUPPORT PREPEND ${PROJECT_SOURCE_DIR}/tests/support/)
  add_executable(${A_NAME} ${sources} ${A_SUPPORT})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  set(support_root ${PROJECT_BINARY_DIR}/test_support_include)
  file(MAKE_DIRECTORY ${support_root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests/support ${support_root}/test_support SYMBOLIC)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${support_root})
  # Each build tree's tests keep their files in a folder of its own, so two
  # checkouts (or a build and its sanitizer build) can run their tests at once.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-tmp)
  gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TEST_TMPDIR=${PROJECT_BINARY_DIR}/test-tmp")
endfunction()
