# jni_headers: Android's come with its compiler. Elsewhere they are those of the JDK whose javac is on the path.

add_library(jni_headers INTERFACE)
if(NOT ANDROID)
    find_program(JAVAC javac REQUIRED)
    file(REAL_PATH ${JAVAC} javac_file)
    cmake_path(SET JDK_HOME NORMALIZE ${javac_file}/../..)
    target_include_directories(jni_headers SYSTEM INTERFACE ${JDK_HOME}include ${JDK_HOME}include/linux)
endif()

# add_java_classes(<name> <source>): compiles it, with RecognizerNative, into the folder <name>.classes.
function(add_java_classes name source)
    set(sources ${CMAKE_CURRENT_SOURCE_DIR}/${source}
                ${PROJECT_SOURCE_DIR}/demo/java/com/brelm/halvenmoor/RecognizerNative.java)
    add_custom_command(OUTPUT ${name}.stamp
                       COMMAND ${JAVAC} --release 11 -encoding UTF-8 -d ${name}.classes ${sources}
                       COMMAND ${CMAKE_COMMAND} -E touch ${name}.stamp
                       DEPENDS ${sources}
                       COMMENT "Compiling ${source}")
    add_custom_target(${name} ALL DEPENDS ${name}.stamp)
endfunction()
