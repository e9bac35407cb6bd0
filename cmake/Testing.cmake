# GoogleTest, and a way to run 32-bit programs on kernels that cannot.

include(GoogleTest)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    include(CheckCSourceRuns)
    check_c_source_runs("int main(void) { return 0; }" RUNS_32_BIT_PROGRAMS)
    if(NOT RUNS_32_BIT_PROGRAMS)
        find_program(QEMU_I386 qemu-i386 REQUIRED)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386})
    endif()
endif()

# Built from source, since every preset needs it with its own word size and sanitiser.
find_path(GOOGLETEST_ROOT src/gtest-all.cc PATHS /usr/src/googletest/googletest REQUIRED)
add_library(gtest STATIC ${GOOGLETEST_ROOT}/src/gtest-all.cc ${GOOGLETEST_ROOT}/src/gtest_main.cc)
target_include_directories(gtest SYSTEM PUBLIC ${GOOGLETEST_ROOT}/include PRIVATE ${GOOGLETEST_ROOT})
target_link_libraries(gtest PUBLIC Threads::Threads)

# add_test_program(<folder> <targets>...): every .cpp below tests/<folder> becomes the program <folder>_tests.
function(add_test_program folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp
                                                ${PROJECT_SOURCE_DIR}/tests/${folder}/*.c)
    if(NOT sources)
        return()
    endif()
    add_executable(${folder}_tests ${sources})
    target_link_libraries(${folder}_tests PRIVATE test_support ${ARGN} gtest strict_warnings)
    # Test bodies are long and run once: optimising them costs more than it saves.
    target_compile_options(${folder}_tests PRIVATE -O0)
    gtest_discover_tests(${folder}_tests TEST_PREFIX ${folder}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
