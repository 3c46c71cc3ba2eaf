# The CSV reader's libFuzzer target; fuzz/CMakeLists.txt includes it (`include(csv.cmake)`),
# after it has set fuzz_flags. Only the reader's own sources carry the instrumentation.
add_executable(csv_fuzzer csv_fuzzer.cpp ${CMAKE_SOURCE_DIR}/src/pipeline/io/csv_codec.cpp
               ${CMAKE_SOURCE_DIR}/src/pipeline/io/utf8_input.cpp)
target_include_directories(csv_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(csv_fuzzer PRIVATE QT_NO_KEYWORDS)
target_compile_options(csv_fuzzer PRIVATE ${fuzz_flags})
target_link_options(csv_fuzzer PRIVATE ${fuzz_flags})
target_link_libraries(csv_fuzzer PRIVATE Qt6::Core)
