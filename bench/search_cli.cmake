# quillfen_search_cli ROOT: one search with the default ticks, rows to stdout.
add_executable(quillfen_search_cli ${CMAKE_CURRENT_LIST_DIR}/search_cli.cpp)
target_link_libraries(quillfen_search_cli PRIVATE quillfen_core)
