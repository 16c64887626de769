# Test-only targets, never part of the program.

# The headless test renderer and the recording fake page, for the window's test programs.
file(GLOB KELMORA_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(kelmora_test_support STATIC ${KELMORA_TEST_SUPPORT_SOURCES})
target_include_directories(kelmora_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(kelmora_test_support PUBLIC kelmora_platform)
kelmora_warnings(kelmora_test_support)

file(GLOB KELMORA_TEST_SUPPORT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/tests/*.cpp)
add_executable(test_support ${KELMORA_TEST_SUPPORT_TESTS})
target_link_libraries(test_support PRIVATE kelmora_test_support GTest::gtest GTest::gtest_main)
kelmora_warnings(test_support)
gtest_discover_tests(test_support DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "KELMORA_HOME=${CMAKE_BINARY_DIR}/test-home/support")

foreach(window_part app viewer_bridge workflow main_window editors pottery)
  if(TARGET test_${window_part})
    target_link_libraries(test_${window_part} PRIVATE kelmora_test_support)
  endif()
endforeach()

# The test host: the hidden test root served to a browser, for web/test and web/bench.
add_executable(kelmora_testhost ${CMAKE_SOURCE_DIR}/tests/testhost/main.cpp ${CMAKE_SOURCE_DIR}/tests/testhost/TestRoot.cpp)
target_include_directories(kelmora_testhost PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(kelmora_testhost PRIVATE kelmora_platform)
target_compile_definitions(kelmora_testhost PRIVATE KELMORA_WEB_DIST="${CMAKE_SOURCE_DIR}/web/dist")
kelmora_warnings(kelmora_testhost)
