# Test-only: a viewport and a height field refreshed through the document (web/test/refresh.test.mjs,
# web/bench/refresh_bench.mjs).
add_executable(kelmora_refreshhost ${CMAKE_SOURCE_DIR}/tests/refreshhost/main.cpp
  ${CMAKE_SOURCE_DIR}/tests/refreshhost/RefreshHarness.cpp)
target_include_directories(kelmora_refreshhost PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(kelmora_refreshhost PRIVATE kelmora_workflow kelmora_viewer_bridge kelmora_platform kelmora_core)
target_compile_definitions(kelmora_refreshhost PRIVATE KELMORA_WEB_DIST="${CMAKE_SOURCE_DIR}/web/dist")
kelmora_warnings(kelmora_refreshhost)
