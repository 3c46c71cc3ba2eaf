# plenwick_library(name DIRS dir... LIBS lib...)
# A static library made of every .cpp under the given folders. A layer whose folders hold
# no sources yet is skipped, so the build works while later layers are still empty.
function(plenwick_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
    set(sources)
    foreach(dir ${ARG_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$")
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(NOT cpp)
        return()
    endif()
    set(libs)
    foreach(lib ${ARG_LIBS})
        if(TARGET ${lib} OR lib MATCHES "::")
            list(APPEND libs ${lib})
        endif()
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${libs})
    target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
endfunction()

# plenwick_test(name DIRS dir... [FILES file...] LIBS lib... [GUI] [REGISTRIES functions|engine]
#               [SHARDS n])
# One GoogleTest executable per layer, with the shared test main of tests/support. FILES
# adds helpers that sit outside those folders, such as ones that sibling folders share.
# REGISTRIES says which registries the main fills before the tests run: the formula
# functions, or everything the engine looks up (functions and stage kinds).
function(plenwick_test name)
    cmake_parse_arguments(ARG "GUI" "REGISTRIES;SHARDS" "DIRS;FILES;LIBS" ${ARGN})
    set(sources)
    foreach(dir ${ARG_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    foreach(file ${ARG_FILES})
        list(APPEND sources ${CMAKE_SOURCE_DIR}/${file})
    endforeach()
    foreach(lib ${ARG_LIBS})
        if(NOT TARGET ${lib})
            return()
        endif()
    endforeach()
    add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} plenwick_test_support GTest::gtest
                          GTest::gmock Qt6::Core)
    # The tests allocate as the program does.
    plenwick_use_jemalloc(${name})
    if(ARG_REGISTRIES STREQUAL "engine")
        target_compile_definitions(${name} PRIVATE PLENWICK_TEST_ENGINE)
    elseif(ARG_REGISTRIES STREQUAL "functions")
        target_compile_definitions(${name} PRIVATE PLENWICK_TEST_FUNCTIONS)
    elseif(ARG_REGISTRIES)
        message(FATAL_ERROR "plenwick_test: REGISTRIES is functions or engine")
    endif()
    if(ARG_GUI)
        target_compile_definitions(${name} PRIVATE PLENWICK_TEST_GUI)
        target_link_libraries(${name} PRIVATE Qt6::Widgets)
    endif()
    plenwick_test_build_options(${name})
    target_compile_definitions(${name} PRIVATE
        PLENWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        PLENWICK_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # A suite runs in a few processes, each a share of its tests (GoogleTest's sharding),
    # rather than one process a test: starting the program and filling its registries cost
    # more than most tests. One test alone: the suite's program with --gtest_filter.
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    math(EXPR last_shard "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last_shard})
        add_test(NAME ${name}-${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
        set_tests_properties(${name}-${shard} PROPERTIES ENVIRONMENT
            "TZ=Europe/Berlin;LANG=en_US.UTF-8;QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()

# plenwick_test_build_options(target)
# Test code is built for a fast build rather than fast code: the libraries under test keep the
# build type's optimisation, while a suite's own sources (fixtures and checks) are compiled
# without it and with line tables only, which still give file and line in a backtrace. Most
# of a test source's compile time is reading the Qt and GoogleTest headers, so a suite's
# sources are compiled in batches that read them once (names local to a test file must
# therefore be unique within its suite).
function(plenwick_test_build_options target)
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        target_compile_options(${target} PRIVATE -O0 -g1)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${PLENWICK_UNITY_TESTS}
                          UNITY_BUILD_BATCH_SIZE ${PLENWICK_UNITY_BATCH})
    if(PLENWICK_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batch includes its test sources, so GCC takes a test's own types, handed to an
        # engine template, for types of an included file and warns about their linkage.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Links jemalloc into an executable as the allocator of its whole process (nothing when the
# build has no jemalloc). As-needed linking would drop it: nothing names its symbols.
function(plenwick_use_jemalloc target)
    if(TARGET PkgConfig::JEMALLOC)
        # The library's own path between the flags: CMake places an imported target's
        # libraries elsewhere on the line, outside them.
        target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed
            ${JEMALLOC_LINK_LIBRARIES} -Wl,--pop-state)
        target_compile_definitions(${target} PRIVATE PLENWICK_LINKS_JEMALLOC)
    endif()
endfunction()
