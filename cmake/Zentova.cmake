# Helpers shared by every folder's CMakeLists.txt.

# zv_include_folders(<target> <PUBLIC|PRIVATE|INTERFACE> <folders...> [<scope> <folders...>]...)
# Adds source folders to <target>'s include paths, where the library's own files find each other's
# headers by bare name. Other libraries name a header by its path from the top
# ("platform/files/safesave.h"): that path resolves through a folder the build fills for each
# target and scope with links to these folders' headers (not their private/ or tests/ below), so
# a library finds by path the headers of what it links and no others. Folders outside the source
# tree (what the build writes) and generator expressions are added as they are.
function(zv_include_folders target)
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES "^(PUBLIC|PRIVATE|INTERFACE)$")
      set(scope ${arg})
      set(root ${CMAKE_BINARY_DIR}/include/${target})
      if(scope STREQUAL "PRIVATE")
        set(root ${root}.private)
      endif()
      get_property(filled GLOBAL PROPERTY "zv_include_root_${root}")
      if(NOT filled)
        file(REMOVE_RECURSE ${root})  # links to headers gone since the last configure
        set_property(GLOBAL PROPERTY "zv_include_root_${root}" TRUE)
        target_include_directories(${target} ${scope} ${root})
      endif()
      continue()
    endif()
    if(arg MATCHES "^\\$<")  # a generator expression: another target's folders, as they are
      target_include_directories(${target} ${scope} ${arg})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH arg BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE folder)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${folder} in_tree)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${folder} in_build)
    if(in_tree AND NOT in_build)
      cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE top)
      file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
      file(MAKE_DIRECTORY ${root}/${top})
      foreach(header IN LISTS headers)
        cmake_path(GET header FILENAME name)
        file(CREATE_LINK ${header} ${root}/${top}/${name} SYMBOLIC)
      endforeach()
    endif()
    target_include_directories(${target} ${scope} ${folder})
  endforeach()
endfunction()

# zv_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder or concept; each test case becomes a ctest test.
# Each test runs in its own process with its own HOME and XDG folders (platform/testing),
# and within ZV_TEST_TIME_LIMIT seconds: a hang is a failure with the test's name.
function(zv_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zvtestmain GTest::gtest GTest::gmock)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ZV_TEST_TIME_LIMIT})
endfunction()

# zv_resource_table(<target> <generator> <source> <kind> [<files the source names>...])
# Compiles a resource source with cmake/<generator>.py into the library <target>.
function(zv_resource_table target generator file kind)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${kind}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/${generator}.py ${target} ${file} ${out}
    DEPENDS ${file} ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/${generator}.py
    COMMENT "${kind} table ${target}")
  add_library(${target} STATIC ${out})
  target_link_libraries(${target} PUBLIC zvplatform)
endfunction()

# zv_string_table(<target> <strings.txt>)
# Compiles a string table (lines of: <id> [k<Name>] "<C string literal>") into <target>,
# which then offers it through platform/resourcetables/resourcestrings.h, and writes
# the header naming the ids that carry a name, included by the path of the folder that
# makes the table and the target without underscores ("resources/quelvarstrings.h"). Code
# that asks for the texts links <target>_ids for the header alone; the program that
# shows them links <target>.
function(zv_string_table target file)
  string(REPLACE "_" "" base ${target})
  cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE top)
  set(header ${CMAKE_BINARY_DIR}/include/${target}_ids/${top}/${base}.h)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_strings.cpp)
  add_custom_command(OUTPUT ${out} ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/include/${target}_ids/${top}
    COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/stringtable.py ${target} ${file} ${out} ${header}
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/stringtable.py
    COMMENT "strings table ${target}")
  add_library(${target}_ids INTERFACE ${header})
  target_include_directories(${target}_ids INTERFACE ${CMAKE_BINARY_DIR}/include/${target}_ids)
  add_library(${target} STATIC ${out})
  target_link_libraries(${target} PUBLIC zvplatform ${target}_ids)
endfunction()

# zv_control(<name> SOURCES <files...> LIBS <targets...>)
# A control library lib<name>.so that containers load by class id
# (platform/control): its own symbols are hidden and so are those of the
# static libraries it links, so that only the four entries of
# platform/control/module.h are seen and two controls never share state.
function(zv_control name)
  cmake_parse_arguments(C "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${C_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  target_link_libraries(${name} PRIVATE zvcontrol ${C_LIBS})
endfunction()

# zv_bitmap_table(<target> <bitmaps.txt>)
# Compiles bitmaps drawn as letters into <target>, which then offers them as
# packed device-independent bitmaps through platform/resourcetables/bitmapresources.h.
function(zv_bitmap_table target file)
  zv_resource_table(${target} bitmaptable ${file} bitmaps)
endfunction()

# zv_raw_table(<target> <raw.txt> <files...>)
# Embeds the files a raw resource list names (lines of: <type> <id> <file>)
# into <target>, which then offers them through
# platform/resourcetables/rawresources.h.
function(zv_raw_table target file)
  zv_resource_table(${target} rawtable ${file} raw ${ARGN})
endfunction()
