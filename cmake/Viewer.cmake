# The viewer: its classes as zentrel_core, and the zentrel program.
file(GLOB ZENTREL_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/window/*.cpp
  ${PROJECT_SOURCE_DIR}/probe/*.cpp
  ${PROJECT_SOURCE_DIR}/support/*.cpp)
list(REMOVE_ITEM ZENTREL_CORE_SOURCES ${PROJECT_SOURCE_DIR}/app/main.cpp)

add_library(zentrel_core STATIC ${ZENTREL_CORE_SOURCES})
target_include_directories(zentrel_core PUBLIC
  ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/window
  ${PROJECT_SOURCE_DIR}/probe ${PROJECT_SOURCE_DIR}/support)
target_link_libraries(zentrel_core PUBLIC kit_headers zentrel_protocol zentrel_options)

# The label texts of a probe row, for fuzz/label_text.cpp.
add_library(fuzz_deps_label_text INTERFACE)
target_link_libraries(fuzz_deps_label_text INTERFACE zentrel_core)
# The file of remembered windows, for fuzz/settings_file.cpp.
add_library(fuzz_deps_settings_file INTERFACE)
target_link_libraries(fuzz_deps_settings_file INTERFACE zentrel_core)

file(GLOB ZENTREL_RESOURCE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.cpp)
add_executable(zentrel ${PROJECT_SOURCE_DIR}/app/main.cpp ${ZENTREL_RESOURCE_SOURCES})
target_link_libraries(zentrel PRIVATE zentrel_core kit zentrel_options)
# The program image exports ArcableList::Instantiate, and nothing else, so
# that an archived list can be instantiated by its class name.
target_link_options(zentrel PRIVATE -Wl,-E -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/zentrel.exports)
set_target_properties(zentrel PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/zentrel.exports)
install(TARGETS zentrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
add_dependencies(zentrel_programs zentrel)
add_subdirectory(${PROJECT_SOURCE_DIR}/resources/desktop ${PROJECT_BINARY_DIR}/desktop)
