# Interface layers: the platform runtime (Boost.Asio/Beast), the window's subsystems and the executable.
# The core libraries stay free of Boost; only the targets below see it.
find_package(Boost 1.81 CONFIG QUIET)
if(Boost_FOUND AND TARGET Boost::headers)
  set(KELMORA_BOOST Boost::headers)
else()
  find_path(KELMORA_BOOST_INCLUDE boost/asio.hpp REQUIRED)
  # Without Boost's CMake files, read the version from the headers: older ones lack what we use.
  file(STRINGS ${KELMORA_BOOST_INCLUDE}/boost/version.hpp KELMORA_BOOST_VERSION_LINE REGEX "^#define BOOST_VERSION [0-9]+")
  string(REGEX REPLACE "^#define BOOST_VERSION ([0-9]+).*" "\\1" KELMORA_BOOST_VERSION "${KELMORA_BOOST_VERSION_LINE}")
  if(NOT KELMORA_BOOST_VERSION OR KELMORA_BOOST_VERSION LESS 108100)
    message(FATAL_ERROR "Kelmora needs Boost 1.81 or newer; the headers in ${KELMORA_BOOST_INCLUDE} are version "
      "${KELMORA_BOOST_VERSION}. Install libboost1.81-dev.")
  endif()
  add_library(kelmora_boost_headers INTERFACE)
  target_include_directories(kelmora_boost_headers INTERFACE ${KELMORA_BOOST_INCLUDE})
  set(KELMORA_BOOST kelmora_boost_headers)
endif()

# The window host is a library of its own: only it sees GTK and WebKit.
kelmora_subsystem(platform EXCLUDE "/src/platform/host/" DEPS kelmora_model nlohmann_json::nlohmann_json ${KELMORA_BOOST})
target_compile_definitions(kelmora_platform PUBLIC BOOST_ASIO_NO_DEPRECATED)

kelmora_subsystem(app DEPS kelmora_core kelmora_platform)
kelmora_subsystem(viewer_bridge DEPS kelmora_core kelmora_platform)
# The page's module of the rules it shares with the program (web/src/rules.js), written from the
# program's tables at every build; it changes only when a table does (then rebuild the page).
add_executable(kelmora_page_rules ${CMAKE_SOURCE_DIR}/src/page_rules.cpp)
target_link_libraries(kelmora_page_rules PRIVATE kelmora_viewer_bridge)
kelmora_warnings(kelmora_page_rules)
add_custom_target(page_rules_module ALL
  COMMAND kelmora_page_rules ${CMAKE_SOURCE_DIR}/web/src/rules.js
  COMMENT "Writing the page's shared rules" VERBATIM)
kelmora_subsystem(workflow DEPS kelmora_core kelmora_platform kelmora_app kelmora_viewer_bridge)
kelmora_subsystem(editors DEPS kelmora_core kelmora_platform kelmora_app kelmora_viewer_bridge)
kelmora_subsystem(pottery DEPS kelmora_core kelmora_platform kelmora_app)
kelmora_subsystem(main_window DEPS kelmora_core kelmora_platform kelmora_app kelmora_viewer_bridge
  kelmora_workflow kelmora_editors kelmora_pottery)
include(cmake/TestSupport.cmake)
include(cmake/WidgetHost.cmake)
include(cmake/EditorHost.cmake)
include(cmake/ViewerHost.cmake)
include(cmake/RefreshHost.cmake)

# The window host: the browser host always, the GTK window where WebKitGTK is installed
# (scripts/packages.extra installs it); without a display the program falls back to the browser.
add_library(kelmora_host STATIC ${CMAKE_SOURCE_DIR}/src/platform/host/BrowserHost.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/host/choice/HostChoice.cpp)
target_link_libraries(kelmora_host PUBLIC kelmora_platform)
kelmora_warnings(kelmora_host)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(KELMORA_WEBKIT QUIET IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
endif()
if(KELMORA_WEBKIT_FOUND)
  target_sources(kelmora_host PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/host/gtk/GtkHost.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/host/gtk/GtkFileDialog.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/host/gtk/GtkNotice.cpp)
  target_link_libraries(kelmora_host PRIVATE PkgConfig::KELMORA_WEBKIT)
  target_compile_definitions(kelmora_host PRIVATE KELMORA_HAVE_WINDOW=1)
  set(KELMORA_HAVE_WINDOW ON)
else()
  message(STATUS "WebKitGTK not found: kelmora runs in browser mode only")
endif()

# The desktop window once under a virtual display (the other window tests use the browser mode).
find_program(KELMORA_XVFB Xvfb)
if(KELMORA_HAVE_WINDOW AND KELMORA_XVFB)
  add_test(NAME WindowUnderXvfb.OpensLoadsThePageSavesItsGeometryAndKeepsItsTokenPrivate
    COMMAND ${CMAKE_SOURCE_DIR}/tests/window/window_under_xvfb.sh $<TARGET_FILE:kelmora> ${CMAKE_SOURCE_DIR}/web/dist)
  set_tests_properties(WindowUnderXvfb.OpensLoadsThePageSavesItsGeometryAndKeepsItsTokenPrivate PROPERTIES TIMEOUT 120)
  add_executable(test_file_dialog ${CMAKE_SOURCE_DIR}/tests/window/FileDialogUnderXvfb.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/host/gtk/GtkFileDialog.cpp)
  target_include_directories(test_file_dialog PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(test_file_dialog PRIVATE PkgConfig::KELMORA_WEBKIT)
  add_test(NAME WindowUnderXvfb.NativeSaveDialogIsCancelledAndTheFolderDialogChoosesItsFolder
    COMMAND ${CMAKE_SOURCE_DIR}/tests/window/file_dialog_under_xvfb.sh $<TARGET_FILE:test_file_dialog>)
  set_tests_properties(WindowUnderXvfb.NativeSaveDialogIsCancelledAndTheFolderDialogChoosesItsFolder PROPERTIES TIMEOUT 90)
elseif(KELMORA_HAVE_WINDOW)
  message(STATUS "Xvfb not found: the window test is left out")
endif()

# The agreement text ships with the program; the build refuses to go on without it.
set(KELMORA_RESOURCES ${CMAKE_SOURCE_DIR}/resources)
if(NOT EXISTS ${KELMORA_RESOURCES}/Agreement.txt)
  message(FATAL_ERROR "resources/Agreement.txt (the licence agreement) is missing")
endif()
target_compile_definitions(kelmora_app PUBLIC KELMORA_RESOURCES_DIR="${KELMORA_RESOURCES}")

add_executable(kelmora ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(kelmora PRIVATE kelmora_main_window kelmora_workflow kelmora_editors kelmora_pottery
  kelmora_viewer_bridge kelmora_app kelmora_host kelmora_platform kelmora_core)
target_compile_definitions(kelmora PRIVATE KELMORA_WEB_DIST="${CMAKE_SOURCE_DIR}/web/dist")
kelmora_warnings(kelmora)

# The platform benchmark needs the platform library; bench targets are made after this file, so link it at the end.
function(kelmora_link_platform_bench)
  if(TARGET bench_platform_bench)
    target_link_libraries(bench_platform_bench PRIVATE kelmora_platform)
  endif()
  if(TARGET bench_pottery_refresh_bench)
    target_link_libraries(bench_pottery_refresh_bench PRIVATE kelmora_pottery)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelmora_link_platform_bench)

# The refresh benchmark builds meshes as the viewport does and encodes them as the bridge does.
function(kelmora_link_workflow_bench)
  if(TARGET bench_workflow_refresh_bench)
    target_link_libraries(bench_workflow_refresh_bench PRIVATE kelmora_workflow)
  endif()
  if(TARGET bench_workflow_path_preview_bench)
    target_link_libraries(bench_workflow_path_preview_bench PRIVATE kelmora_workflow)
  endif()
  if(TARGET bench_workflow_export_mesh_bench)
    target_link_libraries(bench_workflow_export_mesh_bench PRIVATE kelmora_workflow)
  endif()
  if(TARGET bench_texture_preview_bench)
    target_link_libraries(bench_texture_preview_bench PRIVATE kelmora_workflow)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelmora_link_workflow_bench)
