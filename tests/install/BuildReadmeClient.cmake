# Installs the build into a fresh prefix, takes the first C++ block of the
# README and compiles it with the flags pkg-config gives for kit-app, which
# links no desktop library.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "installing the build failed")
endif()

file(READ ${README} readme)
string(REGEX MATCH "```cpp\n([^`]*)```" block "${readme}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "the README has no C++ block")
endif()
file(WRITE ${WORK}/client.cpp "${CMAKE_MATCH_1}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${WORK}/prefix/${LIBDIR}/pkgconfig
          pkg-config --cflags --libs kit-app
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "pkg-config does not know the installed kit")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
# A client builds with every common warning on and none given; only the
# client's own four-character 'stat' is its business.
execute_process(COMMAND ${CXX} -Wall -Wextra -Wpedantic -Werror -Wno-multichar ${EXTRA}
                        ${WORK}/client.cpp -o ${WORK}/client ${flags}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the README's client does not build against the installed kit")
endif()

# Every installed header compiles on its own without a warning (in parallel:
# one compiler run per header).
file(GLOB headers ${WORK}/prefix/include/kit/*.h)
file(MAKE_DIRECTORY ${WORK}/headers)
foreach(header ${headers})
  get_filename_component(name ${header} NAME_WE)
  file(WRITE ${WORK}/headers/${name}.cpp "#include <${name}.h>\n")
endforeach()
string(REPLACE ";" " " flag_line "${flags}")
execute_process(
  COMMAND sh -c "ls *.cpp | xargs -P 8 -I{} ${CXX} -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror -fsyntax-only {} ${flag_line}"
  WORKING_DIRECTORY ${WORK}/headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "an installed header does not compile cleanly on its own")
endif()
