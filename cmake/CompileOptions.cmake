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

# The optimised builds are optimised across files too: a message passes
# through the kit's libraries and the viewer's, and optimising them as one
# program takes about a third off its cost. The sanitised and fuzzing builds
# are left out, so that they report on the code as written.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$" AND NOT ZENTREL_SANITIZE
   AND NOT ZENTREL_TSAN AND NOT ZENTREL_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT _whole_program LANGUAGES C CXX)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ${_whole_program})
endif()
