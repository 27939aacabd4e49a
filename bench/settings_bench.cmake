# quillfen_settings_bench [FOLDER]: start-up and exit times of the settings
# store on hostile Setting.ini files.
add_executable(quillfen_settings_bench ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp)
target_link_libraries(quillfen_settings_bench PRIVATE quillfen_settings)
