# Small helpers shared by every folder's CMakeLists.txt.

find_package(GTest REQUIRED)

# pm_unity(TARGET): compile the target's sources eight to a translation unit (PM_UNITY). The
# sources of one library share most of their headers, which then are parsed once for eight.
# Sources marked SKIP_UNITY_BUILD_INCLUSION compile alone (mark them before this call).
# The batch files name their sources relative to the checkout (CMake's own unity build names
# them by absolute path), so a clone in another folder finds the compiler cache's objects.
function(pm_unity target)
  if(NOT PM_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(batched "")
  foreach(src ${srcs})
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(alone ${path} SKIP_UNITY_BUILD_INCLUSION)
    if(path MATCHES "\\.cpp$" AND NOT alone)
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched total)
  set(n 0)
  foreach(first RANGE 0 ${total} 8)
    if(first EQUAL total)
      break()
    endif()
    list(SUBLIST batched ${first} 8 part)
    set(batch "")
    foreach(path ${part})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      string(APPEND batch "#include \"${rel}\"\n")
    endforeach()
    set_source_files_properties(${part} PROPERTIES HEADER_FILE_ONLY ON)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${n}.cpp)
    file(CONFIGURE OUTPUT ${out} CONTENT "// generated: sources of ${target} compiled together\n${batch}" @ONLY)
    target_sources(${target} PRIVATE ${out})
    math(EXPR n "${n} + 1")
  endforeach()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# pm_pch_checksum(TARGET HEADER): the compiler writes a different precompiled header at every
# build, so the compiler cache, which hashes it, would never reuse an object compiled with it.
# With CCACHE_PCH_EXTSUM (scripts/build.sh) it reads a checksum beside the header
# instead: one of the header's preprocessed text, which changes exactly when what the header holds
# changes. TARGET_checksum makes it; whoever uses the header waits for it.
function(pm_pch_checksum target header)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(made ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.pch)
  else()
    set(made ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch)
  endif()
  set(flags ${CMAKE_CURRENT_BINARY_DIR}/${target}.flags)
  set(defs "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(dirs "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  file(GENERATE OUTPUT ${flags}
       CONTENT "-std=c++20\n-D$<JOIN:${defs},\n-D>\n-I$<JOIN:${dirs},\n-I>\n")
  add_custom_command(OUTPUT ${made}.sum
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DFLAGS=${flags} -DHEADER=${header}
            -DOUT=${made}.sum -P ${PROJECT_SOURCE_DIR}/cmake/pch_checksum.cmake
    DEPENDS ${target} ${header} ${PROJECT_SOURCE_DIR}/cmake/pch_checksum.cmake ${flags})
  add_custom_target(${target}_checksum DEPENDS ${made}.sum)
endfunction()

# pm_product_pch(): a precompiled header of Qt Core and the C++ library (cmake/pch/core_pch.h)
# that the libraries without windows share (PM_PCH). Each parsed those headers anew in every
# translation unit: a third of a unit's compile time (CPU, one core: a screen's source 6.6 s
# with it, 9.9 s without). The window libraries have none: one with the widget classes besides
# cost their units more to load than it saved (the main window's first batch 18.5 s with it,
# 15.9 s without). Called where the libraries' compile options are in force, so that the header
# is compiled with the same ones (plain, sanitizer or fuzz build).
function(pm_product_pch)
  if(NOT PM_PCH)
    return()
  endif()
  add_library(pm_core_product_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/anchor.cpp)
  set_target_properties(pm_core_product_pch PROPERTIES AUTOMOC OFF)
  target_link_libraries(pm_core_product_pch PRIVATE Qt6::Core)
  set(header ${PROJECT_SOURCE_DIR}/cmake/pch/core_pch.h)
  target_precompile_headers(pm_core_product_pch PRIVATE ${header})
  pm_pch_checksum(pm_core_product_pch ${header})
endfunction()

# pm_library(NAME [QT Core Widgets ...] [DEPS lib ...] [SEPARATE] [ALONE file.cpp ...])
# SEPARATE: every source compiles alone (each holds its own tables under the same names).
# A library of every .cpp file in the calling folder (not below it).
function(pm_library name)
  cmake_parse_arguments(A "SEPARATE" "" "QT;DEPS;ALONE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  # Sources with file-local names that another source of the library uses too compile alone.
  if(A_ALONE)
    set_source_files_properties(${A_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(NOT A_SEPARATE)
    pm_unity(${name})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(q ${A_QT})
    target_link_libraries(${name} PUBLIC Qt6::${q})
  endforeach()
  target_link_libraries(${name} PUBLIC Qt6::Core ${A_DEPS})
  if(TARGET pm_core_product_pch AND NOT "Widgets" IN_LIST A_QT)
    target_precompile_headers(${name} REUSE_FROM pm_core_product_pch)
    add_dependencies(${name} pm_core_product_pch_checksum)
  endif()
endfunction()

# pm_test_target(EXE gtest|qtest): the settings every test program shares (tests/pch).
# GoogleTest programs need no moc. A QtTest program's classes are in its own source, which
# includes its .moc: that one file is made by moc directly, without the automatic moc's scan and
# its collection file, which cost a compile of its own for every program.
function(pm_test_target exe kind)
  set_target_properties(${exe} PROPERTIES AUTOMOC OFF)
  if(kind STREQUAL "qtest")
    get_target_property(sources ${exe} SOURCES)
    set(mocdir ${CMAKE_CURRENT_BINARY_DIR}/${exe}_moc)
    file(MAKE_DIRECTORY ${mocdir})
    foreach(src ${sources})
      get_filename_component(path ${src} ABSOLUTE)
      file(STRINGS ${path} classes REGEX "Q_OBJECT")
      if(classes)
        get_filename_component(base ${src} NAME_WE)
        add_custom_command(OUTPUT ${mocdir}/${base}.moc
          COMMAND ${PROJECT_BINARY_DIR}/pm_moc -I${PROJECT_SOURCE_DIR}/src
                  -I${CMAKE_CURRENT_SOURCE_DIR} -o ${mocdir}/${base}.moc ${path}
          DEPENDS ${path} ${PROJECT_BINARY_DIR}/pm_moc VERBATIM)
        set_source_files_properties(${mocdir}/${base}.moc PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${exe} PRIVATE ${mocdir}/${base}.moc)
      endif()
    endforeach()
    target_include_directories(${exe} PRIVATE ${mocdir})
  endif()
  target_link_libraries(${exe} PRIVATE pm_test_base)
  # Each test starts its program anew, several hundred times a run: a program at a fixed address
  # has no relocations of its own for the loader to apply at every start (a sixth of a sanitized
  # start). The product's programs stay position-independent.
  target_link_options(${exe} PRIVATE -no-pie)
  if(PM_PCH)
    target_precompile_headers(${exe} REUSE_FROM pm_${kind}_pch)
    add_dependencies(${exe} pm_${kind}_pch_checksum)
  endif()
endfunction()

# pm_gtests(LIBS lib ... [ENV var=value ...] [ALONE test_x.cpp ...])
# The test_*.cpp files of the calling folder make one GoogleTest program, <folder>_gtests,
# compiled several to a translation unit (ALONE: files whose file-local names clash with another
# file's). Each file still runs as a ctest test of its own, <folder>_test_x, in a process of its
# own: the program with a filter naming that file's tests.
function(pm_gtests)
  cmake_parse_arguments(A "" "" "LIBS;ENV;ALONE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT tests)
    return()
  endif()
  get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(exe ${dir}_gtests)
  add_executable(${exe} ${tests})
  pm_test_target(${exe} gtest)
  if(A_ALONE)
    set_source_files_properties(${A_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  pm_unity(${exe})
  target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  set(all_names "")
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    # Every test is declared on one line, "TEST(Suite, Name)", "TEST_F(...)" or "TEST_P(...)"
    # (named "Prefix/Suite.Name/param" once instantiated).
    file(STRINGS ${t} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    set(filter "")
    foreach(line ${lines})
      if(NOT line MATCHES "^(TEST|TEST_F|TEST_P)\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
        message(FATAL_ERROR "${t}: a test declared as \"${line}\" is not found by its ctest filter")
      endif()
      set(name ${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
      if(CMAKE_MATCH_1 STREQUAL "TEST_P")
        set(name "*/${name}/*")
      endif()
      if(name IN_LIST all_names)
        message(FATAL_ERROR "${t}: ${name} is declared twice in ${dir}")
      endif()
      list(APPEND all_names ${name})
      string(APPEND filter ":${name}")
    endforeach()
    if(filter STREQUAL "")
      message(FATAL_ERROR "${t} declares no test")
    endif()
    string(SUBSTRING ${filter} 1 -1 filter)
    set(name ${dir}_${base})
    add_test(NAME ${name} COMMAND ${exe} --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS "unit" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${A_ENV}")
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
        # Named by its place among the program's shards, so a run can choose some of each table
        # (scripts/sanitize.sh).
        set_tests_properties(${exe}_${k} PROPERTIES LABELS "qt;shard-${k}-of-${shards}")
        list(APPEND names ${exe}_${k})
      endforeach()
    else()
      add_test(NAME ${exe} COMMAND ${exe})
      set(names ${exe})
    endif()
    # QtTest ends a test function after 5 minutes of its own; a long table under the sanitizers
    # on a loaded machine takes longer. ctest's own time-out (scripts/test.sh, sanitize.sh) is
    # the bound.
    if(shards EQUAL 1)
      set_tests_properties(${names} PROPERTIES LABELS "qt")
    endif()
    set_tests_properties(${names} PROPERTIES
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=3600000;${A_ENV}")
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
