# One set of compile options for every target of the project.
add_library(zentrel_options INTERFACE)
target_compile_options(zentrel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wshadow -Wno-multichar
  $<$<CXX_COMPILER_ID:Clang>:-Wsuggest-override>
  $<$<BOOL:${ZENTREL_WERROR}>:-Werror>)
target_compile_features(zentrel_options INTERFACE cxx_std_20)

if(ZENTREL_SANITIZE)
  set(_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(zentrel_options INTERFACE ${_sanitize})
  target_link_options(zentrel_options INTERFACE ${_sanitize})
endif()

if(ZENTREL_TSAN)
  if(ZENTREL_SANITIZE)
    message(FATAL_ERROR "ZENTREL_TSAN and ZENTREL_SANITIZE cannot be combined")
  endif()
  set(_sanitize -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(zentrel_options INTERFACE ${_sanitize})
  target_link_options(zentrel_options INTERFACE ${_sanitize})
endif()

if(ZENTREL_FUZZ)
  # Coverage for libFuzzer in every library the fuzz targets link.
  target_compile_options(zentrel_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Every program's --version prints the project's version.
target_compile_definitions(zentrel_options INTERFACE ZENTREL_VERSION="${PROJECT_VERSION}")
