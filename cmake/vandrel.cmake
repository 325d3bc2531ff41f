# vandrel_library(<target> ROOT <folder> [EXCLUDE <subfolders>...] [DEPS <targets>...] [LABELS <labels>...])
#
# One static library per folder: every .cpp below ROOT except test/ folders and the EXCLUDEd
# subfolders (which are libraries of their own). Every test/*.cpp below ROOT (same exclusions)
# goes into one test program, <target>_test, registered with CTest under the label <target> and
# the LABELS given.
function(vandrel_library target)
  cmake_parse_arguments(A "" "ROOT" "EXCLUDE;DEPS;LABELS" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/${A_ROOT})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*.cpp)
  set(srcs)
  set(tests)
  foreach(f ${all})
    set(skip FALSE)
    foreach(ex ${A_EXCLUDE})
      if(f MATCHES "^${PROJECT_SOURCE_DIR}/${ex}/")
        set(skip TRUE)
      endif()
    endforeach()
    # Sources of test code modules are built as shared objects of their own (vandrel_code_module).
    if(skip OR f MATCHES "/test/modules/")
      continue()
    endif()
    if(f MATCHES "/test/")
      list(APPEND tests ${f})
    else()
      list(APPEND srcs ${f})
    endif()
  endforeach()
  if(VANDREL_FUZZ)
    # Coverage for the fuzzers over every unit they reach, not only their own files. This clang cannot
    # instrument coroutines ("cannot represent a difference across sections"), so files that define
    # routines are left uninstrumented.
    foreach(f ${srcs})
      file(STRINGS ${f} coroutine REGEX "co_(await|yield|return)" LIMIT_COUNT 1)
      if(NOT coroutine)
        set_source_files_properties(${f} PROPERTIES COMPILE_OPTIONS "-fsanitize=fuzzer-no-link")
      endif()
    endforeach()
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
  if(tests)
    add_executable(${target}_test ${tests})
    target_link_libraries(${target}_test PRIVATE ${target} GTest::gmock GTest::gtest GTest::gtest_main)
    # Test helpers that live in a test/ folder may include each other.
    target_include_directories(${target}_test PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${target}_test PROPERTIES ENABLE_EXPORTS ON)
    gtest_discover_tests(${target}_test
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${target} ENVIRONMENT "VANDREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(A_LABELS)
      vandrel_test_labels(${target}_test LABELS ${target} ${A_LABELS})
    endif()
  endif()
endfunction()

# vandrel_test_labels(<test program> LABELS <labels>... [MATCHING <regex>])
#
# Sets the labels of the program's discovered tests (all of them, or those whose names match), in
# place of those discovery gave. Discovery splits a list of labels into separate arguments, so they are
# set by a script that CTest runs after the discovered tests are defined. Call it after
# gtest_discover_tests, in the same folder.
function(vandrel_test_labels program)
  cmake_parse_arguments(A "" "MATCHING" "LABELS" ${ARGN})
  set(set_labels "set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${A_LABELS}\")")
  if(A_MATCHING)
    set(set_labels "if(t MATCHES \"${A_MATCHING}\")\n    ${set_labels}\n  endif()")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_labels.cmake)
  file(WRITE ${script} "foreach(t IN LISTS ${program}_TESTS)\n  ${set_labels}\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# vandrel_code_module(<target> SOURCES <files>...)
#
# A hot-update code module: an ELF shared object that the client loads from verified bytes. It
# links against nothing of the client: its references resolve against the executable that loads it,
# which exports its symbols.
function(vandrel_code_module target)
  cmake_parse_arguments(A "" "" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # Headers only: linking the Lua libraries here would give the module a second Lua of its own.
  target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:vandrel_lua,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:nlohmann_json::nlohmann_json,INTERFACE_INCLUDE_DIRECTORIES>)
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
endfunction()

# vandrel_link_whole_client(<target>)
#
# Links every unit of the client in whole (not only what the target itself references) and exports
# its symbols, so hot-update modules loaded at run time find every class of the client.
function(vandrel_link_whole_client target)
  target_link_libraries(${target} PRIVATE frame)
  set(archives)
  foreach(lib engine binding core res net render platform frame)
    list(APPEND archives $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_options(${target} PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# vandrel_embed_text(<target> <file> <namespace> <name>)
#
# Builds the text of <file> (relative to the source root) into <target> as the array
# `extern const char <namespace>::<name>[]`; the array is made again whenever the file changes.
function(vandrel_embed_text target file namespace name)
  set(in ${PROJECT_SOURCE_DIR}/${file})
  set(out ${CMAKE_BINARY_DIR}/embedded/${file}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -DNAMESPACE=${namespace} -DNAME=${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS ${in} ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    COMMENT "Building ${file} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
