# quillfen_removal_cli delete|trash START LIST: removes every listed file with one remover.
add_executable(quillfen_removal_cli ${CMAKE_CURRENT_LIST_DIR}/removal_cli.cpp)
target_link_libraries(quillfen_removal_cli PRIVATE quillfen_platform)
