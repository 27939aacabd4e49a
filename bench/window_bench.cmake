# quillfen_window_bench ROOT: one search in the real window, offscreen.
if(TARGET quillfen_ui)
  add_executable(quillfen_window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
  target_link_libraries(quillfen_window_bench PRIVATE quillfen_ui)
endif()
