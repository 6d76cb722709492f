# zentrel_man_page(SOURCE): turns a tool's scdoc page (NAME.SECTION.scd beside
# the tool) into NAME.SECTION in the build's man/ folder and installs it.
find_program(SCDOC_PROGRAM scdoc)

function(zentrel_man_page source)
  get_filename_component(_page ${source} NAME_WLE)
  string(REGEX MATCH "[0-9]$" _section ${_page})
  set(_out ${PROJECT_BINARY_DIR}/man/${_page})
  if(NOT SCDOC_PROGRAM)
    message(STATUS "scdoc not found; the man page ${_page} is not built")
    return()
  endif()
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "'${SCDOC_PROGRAM}' < '${CMAKE_CURRENT_SOURCE_DIR}/${source}' > '${_out}'"
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} VERBATIM)
  add_custom_target(man_${_page} ALL DEPENDS ${_out})
  install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section})
endfunction()
