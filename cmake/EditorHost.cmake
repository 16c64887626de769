# Test-only: the shape editors served on their own to a browser (web/test/editors.test.mjs).
add_executable(kelmora_editorhost ${CMAKE_SOURCE_DIR}/tests/editorhost/main.cpp
  ${CMAKE_SOURCE_DIR}/tests/editorhost/EditorHostRoot.cpp)
target_include_directories(kelmora_editorhost PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(kelmora_editorhost PRIVATE kelmora_editors kelmora_platform kelmora_core)
target_compile_definitions(kelmora_editorhost PRIVATE KELMORA_WEB_DIST="${CMAKE_SOURCE_DIR}/web/dist")
kelmora_warnings(kelmora_editorhost)

# The editors' benchmarks need the editors library; bench targets are made after this file.
function(kelmora_link_editors_bench)
  foreach(bench bench_editors_bench bench_graph_editor_bench)
    if(TARGET ${bench})
      target_link_libraries(${bench} PRIVATE kelmora_editors kelmora_platform)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelmora_link_editors_bench)
