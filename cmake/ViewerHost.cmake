# Test-only: the 3D viewer served on its own to a browser (web/test/viewer.test.mjs, web/bench/viewer_bench.mjs).
add_executable(kelmora_viewerhost ${CMAKE_SOURCE_DIR}/tests/viewerhost/main.cpp
  ${CMAKE_SOURCE_DIR}/tests/viewerhost/ViewerHarness.cpp)
target_include_directories(kelmora_viewerhost PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(kelmora_viewerhost PRIVATE kelmora_viewer_bridge kelmora_platform kelmora_core)
target_compile_definitions(kelmora_viewerhost PRIVATE KELMORA_WEB_DIST="${CMAKE_SOURCE_DIR}/web/dist")
kelmora_warnings(kelmora_viewerhost)
