# quillfen_list_actions_bench ROOT [MASKS]: the list's actions in the real window, offscreen.
if(TARGET quillfen_ui)
  add_executable(quillfen_list_actions_bench ${CMAKE_CURRENT_LIST_DIR}/list_actions_bench.cpp)
  target_link_libraries(quillfen_list_actions_bench PRIVATE quillfen_ui)
endif()
