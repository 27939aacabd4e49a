# Sorting 10^6 result rows by name and by size, the removal pass's own cost,
# and the memory the list holds per row.
find_package(benchmark REQUIRED)
add_executable(quillfen_sort_bench ${CMAKE_CURRENT_LIST_DIR}/sort_bench.cpp)
target_link_libraries(quillfen_sort_bench PRIVATE quillfen_core benchmark::benchmark)
