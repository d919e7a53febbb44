# Small helpers shared by every folder's CMakeLists.txt.

find_package(GTest REQUIRED)

# pm_unity(TARGET): compile the target's sources eight to a translation unit (PM_UNITY). The
# sources of one library share most of their headers, which then are parsed once for eight.
function(pm_unity target)
  if(PM_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# pm_library(NAME [QT Core Widgets ...] [DEPS lib ...] [SEPARATE] [ALONE file.cpp ...])
# SEPARATE: every source compiles alone (each holds its own tables under the same names).
# A library of every .cpp file in the calling folder (not below it).
function(pm_library name)
  cmake_parse_arguments(A "SEPARATE" "" "QT;DEPS;ALONE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  if(NOT A_SEPARATE)
    pm_unity(${name})
  endif()
  # Sources with file-local names that another source of the library uses too compile alone.
  if(A_ALONE)
    set_source_files_properties(${A_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(q ${A_QT})
    target_link_libraries(${name} PUBLIC Qt6::${q})
  endforeach()
  target_link_libraries(${name} PUBLIC Qt6::Core ${A_DEPS})
endfunction()

# pm_test_target(EXE gtest|qtest): the settings every test program shares (tests/pch).
# GoogleTest programs need no moc; QtTest programs include their own .moc, so the moc
# collection file is empty and skips the precompiled header.
function(pm_test_target exe kind)
  target_link_libraries(${exe} PRIVATE pm_test_base)
  if(kind STREQUAL "gtest")
    set_target_properties(${exe} PROPERTIES AUTOMOC OFF)
  else()
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${exe}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(PM_PCH)
    target_precompile_headers(${exe} REUSE_FROM pm_${kind}_pch)
    add_dependencies(${exe} pm_${kind}_pch_checksum)
  endif()
endfunction()

# pm_gtests(LIBS lib ...)
# One GoogleTest executable per test_*.cpp file in the calling folder.
function(pm_gtests)
  cmake_parse_arguments(A "" "" "LIBS;ENV" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(exe ${dir}_${base})
    add_executable(${exe} ${t})
    pm_test_target(${exe} gtest)
    target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES LABELS "unit" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${A_ENV}")
  endforeach()
endfunction()

# pm_qtests(LIBS lib ... [SHARDS name=N ...])
# One QtTest executable per qtest_*.cpp file in the calling folder (windows, end to end). A long
# program named in SHARDS (qtest_x=3) runs as N ctest tests, each every N-th function or data row.
function(pm_qtests)
  cmake_parse_arguments(A "" "" "LIBS;ENV;SHARDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qtest_*.cpp)
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(exe ${dir}_${base})
    add_executable(${exe} ${t})
    pm_test_target(${exe} qtest)
    target_link_libraries(${exe} PRIVATE ${A_LIBS} Qt6::Test)
    set(shards 1)
    foreach(s ${A_SHARDS})
      if(s MATCHES "^${base}=([0-9]+)$")
        set(shards ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(shards GREATER 1)
      math(EXPR last "${shards} - 1")
      set(names "")
      foreach(k RANGE ${last})
        add_test(NAME ${exe}_${k}
                 COMMAND ${PROJECT_SOURCE_DIR}/tests/qtest_shard.sh $<TARGET_FILE:${exe}> ${k} ${shards})
        list(APPEND names ${exe}_${k})
      endforeach()
    else()
      add_test(NAME ${exe} COMMAND ${exe})
      set(names ${exe})
    endif()
    set_tests_properties(${names} PROPERTIES LABELS "qt" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${A_ENV}")
  endforeach()
endfunction()

# pm_subdirs(a b c ...): add each listed folder that has a CMakeLists.txt, in the order given.
macro(pm_subdirs)
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endmacro()
