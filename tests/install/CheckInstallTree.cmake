# Installs the build into a fresh prefix and checks what a desktop needs:
# the programs, a valid desktop entry, the icon at 16, 32 and 48 pixels and
# as SVG and a man page per program. (BuildReadmeClient.cmake compiles the
# installed headers.)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "installing the build failed")
endif()

set(missing "")
foreach(file
    bin/zentrel bin/zentrel-send bin/zentrel-sysmon
    share/applications/zentrel.desktop
    share/icons/hicolor/scalable/apps/zentrel.svg
    share/man/man1/zentrel.1 share/man/man1/zentrel-send.1 share/man/man1/zentrel-sysmon.1
    ${LIBDIR}/pkgconfig/kit.pc ${LIBDIR}/pkgconfig/kit-app.pc)
  if(NOT EXISTS ${prefix}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the install tree lacks ${missing}")
endif()

# Each PNG is as large as its folder says: width and height in its header.
foreach(size 16 32 48)
  set(png ${prefix}/share/icons/hicolor/${size}x${size}/apps/zentrel.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "no ${size} pixel icon")
  endif()
  file(READ ${png} header LIMIT 24 HEX)
  math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING ${header} 32 16 dimensions)
  string(REGEX REPLACE "^0x" "" hex ${expected})
  string(LENGTH ${hex} digits)
  while(digits LESS 8)
    string(PREPEND hex 0)
    string(LENGTH ${hex} digits)
  endwhile()
  if(NOT dimensions STREQUAL "${hex}${hex}")
    message(FATAL_ERROR "the ${size} pixel icon is ${dimensions} (hex width and height)")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing (package desktop-file-utils)")
endif()
execute_process(COMMAND ${VALIDATE} ${prefix}/share/applications/zentrel.desktop
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed OR said)
  message(FATAL_ERROR "the desktop entry is not valid: ${said}")
endif()
file(READ ${prefix}/share/applications/zentrel.desktop entry)
if(NOT entry MATCHES "\nCategories=System;Monitor;\n")
  message(FATAL_ERROR "the desktop entry's categories are not System;Monitor;")
endif()
