# jni_headers: Android's come with its compiler. Elsewhere they are those of the JDK whose javac is on the path.

add_library(jni_headers INTERFACE)
if(NOT ANDROID)
    find_program(JAVAC javac REQUIRED)
    file(REAL_PATH ${JAVAC} javac_file)
    cmake_path(SET JDK_HOME NORMALIZE ${javac_file}/../..)
    target_include_directories(jni_headers SYSTEM INTERFACE ${JDK_HOME}include ${JDK_HOME}include/linux)
endif()
