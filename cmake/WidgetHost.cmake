# The widget host: the window's widgets and dialogs on a page of their own, for web/test. Test-only.
add_executable(kelmora_widgethost ${CMAKE_SOURCE_DIR}/tests/widgethost/main.cpp ${CMAKE_SOURCE_DIR}/tests/widgethost/Gallery.cpp)
target_include_directories(kelmora_widgethost PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(kelmora_widgethost PRIVATE kelmora_main_window kelmora_editors kelmora_platform kelmora_core)
target_compile_definitions(kelmora_widgethost PRIVATE KELMORA_WEB_DIST="${CMAKE_SOURCE_DIR}/web/dist")
kelmora_warnings(kelmora_widgethost)
