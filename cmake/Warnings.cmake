# Project-wide compiler settings: warnings on, exact float rounding, assertions in
# the standard library for every build that is not Release.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                    -Wcast-align -Wunused -Woverloaded-virtual
                    -ffp-contract=off)
if(QUORV_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 at -O3 (Release) reports -Wrestrict inside libstdc++'s own std::string code wherever
# "literal" + std::string is inlined (GCC bug 105651, fixed in GCC 13): false positives only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
endif()
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
if(QUORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
