# Flags that every target shares.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_CHECKED "-O1 -g1 -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS")

add_compile_definitions(_FILE_OFFSET_BITS=64)

# The same input must give the same bits in every build: no x87 excess precision, no fused multiply-add.
add_compile_options(-ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86|i.86|AMD64")
    add_compile_options(-msse2 -mfpmath=sse)
endif()

if(HALVENMOOR_SANITIZE)
    add_compile_options(-fsanitize=${HALVENMOOR_SANITIZE} -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${HALVENMOOR_SANITIZE})
endif()
if(HALVENMOOR_FUZZ)
    # Tracing comparisons halves the speed, and the mutator knows the fields and tokens anyway.
    add_compile_options(-fno-sanitize-coverage=trace-cmp,indirect-calls)
endif()

add_library(strict_warnings INTERFACE)
target_compile_options(strict_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports impossible overlaps inside std::string's own operators.
    target_compile_options(strict_warnings INTERFACE -Wno-restrict)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()
