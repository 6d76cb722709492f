# The viewer's dynamic symbol table exports ArcableList::Instantiate and
# nothing else of its own (imports, copy-relocated data and the reserved
# names of sanitizer runtimes are not ours).
execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM}
                OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TtDdBbRr] [^\n@]+\n" ours "${table}")
set(expected "_ZN11ArcableList11InstantiateEP8BMessage")
foreach(line ${ours})
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  string(STRIP "${name}" name)
  if(NOT name STREQUAL expected AND NOT name MATCHES "^__")
    message(FATAL_ERROR "the viewer exports ${name}")
  endif()
endforeach()
if(NOT table MATCHES "${expected}")
  message(FATAL_ERROR "the viewer does not export ${expected}")
endif()
