# The layer table (cmake/layers.txt): HANGREL_LAYER_<folder> lists the folders <folder> may include.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/layers.txt hangrel_layer_lines REGEX "^[a-z]+:")
foreach(line ${hangrel_layer_lines})
    string(REGEX MATCH "^([a-z]+):(.*)$" unused "${line}")
    separate_arguments(hangrel_layer_deps UNIX_COMMAND "${CMAKE_MATCH_2}")
    set(HANGREL_LAYER_${CMAKE_MATCH_1} ${hangrel_layer_deps})
    list(APPEND HANGREL_LAYER_FOLDERS ${CMAKE_MATCH_1})
endforeach()

# Everything <folder> sees: its table entry and, in turn, what those folders see (their headers include it).
function(hangrel_layer_view folder out)
    set(view ${HANGREL_LAYER_${folder}})
    set(i 0)
    list(LENGTH view n)
    while(i LESS n)
        list(GET view ${i} f)
        foreach(d ${HANGREL_LAYER_${f}})
            if(NOT d IN_LIST view AND NOT d STREQUAL folder)
                list(APPEND view ${d})
            endif()
        endforeach()
        math(EXPR i "${i} + 1")
        list(LENGTH view n)
    endwhile()
    set(${out} ${view} PARENT_SCOPE)
endfunction()

# One static library per folder (or per sub-folder DIR of it): every .cpp in it and its sub-folders.
# Includes are written from the repository root ("geometry/values/angles.h"), but a library compiles
# against a folder of its own under the build tree that links only its folder and those the layer table
# lets it see, so an include of a higher folder does not compile. Tests, benchmarks, tools and fuzz
# targets see the whole tree.
function(hangrel_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;SYSTEM_DEPS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_DIR)
        set(dir ${dir}/${ARG_DIR})
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" folder "${rel}")
    if(NOT folder IN_LIST HANGREL_LAYER_FOLDERS)
        message(FATAL_ERROR "${name}: folder ${folder}/ has no line in cmake/layers.txt")
    endif()
    hangrel_layer_view(${folder} visible)

    foreach(dep ${ARG_DEPS})
        get_property(dep_folder GLOBAL PROPERTY HANGREL_FOLDER_${dep})
        if(dep_folder AND NOT dep_folder STREQUAL folder AND NOT dep_folder IN_LIST visible)
            message(FATAL_ERROR "${name} (${folder}/) may not link ${dep} (${dep_folder}/): see cmake/layers.txt")
        endif()
    endforeach()

    set(view ${PROJECT_BINARY_DIR}/layer-views/${name})
    file(GLOB old LIST_DIRECTORIES true ${view}/*)
    foreach(link ${old})
        file(REMOVE ${link})  # links only: never follows them into the sources
    endforeach()
    file(MAKE_DIRECTORY ${view})
    foreach(f ${folder} ${visible})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${f} ${view}/${f} SYMBOLIC)
    endforeach()

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    # A folder's main.cpp is the entry of a program built from the folder's library, not part of it.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${name} STATIC ${sources})
    # Public: what links this library sits higher and sees at least as much (the link check above).
    target_include_directories(${name} PUBLIC ${view})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
    set_property(GLOBAL PROPERTY HANGREL_FOLDER_${name} ${folder})
    set_property(GLOBAL APPEND PROPERTY HANGREL_LIBRARIES ${name})
endfunction()

# One test program per folder of tests/: every .cpp in it, linked with GoogleTest.
function(hangrel_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} hangrel_test_support GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        HANGREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    # No test carries a TIMEOUT of its own: that would override the limit scripts/test gives CTest (--timeout),
    # and a hang would run past it.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    # Every test started by plain ctest gets the environment of a test run: glibc's own one-time allocations
    # (see tests/lsan.supp) must not fail a sanitizer run, and under ThreadSanitizer Qt's own reports are left
    # out (tests/tsan.supp) and a QProcess child does not end the test program (see scripts/test).
    # gtest_discover_tests splits a list given to its PROPERTIES into separate arguments, so that only the
    # first variable was set; the discovered names are given here instead.
    set(environment "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE "${environment}" "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[\
LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;QT_QPA_PLATFORM=offscreen;\
TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 die_after_fork=0]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment}")
endfunction()

# The soname of a shared library (a file, or an imported target's file): what the loader looks for when
# the program opens that library on first use (archive/shared_library.h) instead of linking it.
function(hangrel_soname out library)
    set(file ${library})
    if(TARGET ${library})
        get_target_property(file ${library} LOCATION)
    endif()
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed
                    ERROR_QUIET)
    if(failed OR NOT dump MATCHES "SONAME +([^ \n]+)")
        message(FATAL_ERROR "${library}: no soname found in \"${file}\"")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
