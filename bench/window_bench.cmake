# quillfen_window_bench ROOT: one search in the real window, offscreen.
if(TARGET quillfen_ui)
  add_executable(quillfen_window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
  target_link_libraries(quillfen_window_bench PRIVATE quillfen_ui)
endif()
# quillfen_removal_window_bench COUNT [trash]: a removal pass in the real window.
if(TARGET quillfen_ui)
  add_executable(quillfen_removal_window_bench ${CMAKE_CURRENT_LIST_DIR}/removal_window_bench.cpp)
  target_link_libraries(quillfen_removal_window_bench PRIVATE quillfen_ui)
endif()
