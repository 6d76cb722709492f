include(GoogleTest)

# zentrel_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest executable, its tests registered in ctest one by one.
function(zentrel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main zentrel_options)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  # A viewer that a test starts remembers its windows in the build tree,
  # never in the user's own settings.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KIT_DISPLAY=headless"
    ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${PROJECT_BINARY_DIR}/tests/config")
endfunction()
