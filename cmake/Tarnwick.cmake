# Helpers shared by the folders' CMakeLists.

# tarnwick_library(NAME <target> [RECURSE] [LIBS <targets...>])
# One static library from the .cpp/.h files of the calling folder: one folder is one library.
function(tarnwick_library)
    cmake_parse_arguments(ARG "RECURSE" "NAME" "LIBS" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    else()
        file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    if(NOT srcs)
        # A folder that has no code yet still names its dependencies.
        add_library(${ARG_NAME} INTERFACE)
        target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${ARG_NAME} INTERFACE ${ARG_LIBS})
        return()
    endif()
    file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${ARG_NAME} STATIC ${srcs} ${hdrs})
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARG_LIBS)
        target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# tarnwick_tests(NAME <target> [QT] [XVFB] [LIBS <targets...>] [PROPERTIES <name value...>])
# One test program from the .cpp files of the calling folder. QT gives it a main that
# creates a QApplication (offscreen unless the environment says otherwise); XVFB marks
# tests that need a real X server (scripts/test runs ctest under xvfb-run). PROPERTIES are
# further test properties of every test found in it (FIXTURES_REQUIRED, for example). Every
# test is labelled with its program's name (ctest -L test_engine).
function(tarnwick_tests)
    cmake_parse_arguments(ARG "QT;XVFB" "NAME" "LIBS;PROPERTIES" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT srcs)
        return()
    endif()
    add_executable(${ARG_NAME} ${srcs})
    set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                 ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src
                                                   ${PROJECT_SOURCE_DIR}/tests)
    if(ARG_QT)
        target_link_libraries(${ARG_NAME} PRIVATE tw_test_qt_main)
    else()
        target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest GTest::gmock ${ARG_LIBS})
    if(ARG_XVFB)
        set(platform "QT_QPA_PLATFORM=xcb")
    else()
        set(platform "QT_QPA_PLATFORM=offscreen")
    endif()
    # Where the sources and the programs are: set by support/test_env.cpp before main runs
    # (a property list would not survive test discovery), unless the environment says so.
    target_sources(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_env.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/test_env.cpp TARGET_DIRECTORY
        ${ARG_NAME} PROPERTIES COMPILE_DEFINITIONS
        "TARNWICK_TEST_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\";TARNWICK_TEST_BIN_DIR=\"${CMAKE_BINARY_DIR}/bin\"")
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${platform}" TIMEOUT 600 LABELS ${ARG_NAME} ${ARG_PROPERTIES})
endfunction()
