# tw_module(NAME DEPS ...): a static library of every .cpp under src/NAME.
# A layer with no sources yet is an interface target, so the tree builds at every step.
set(TW_MODULES "" CACHE INTERNAL "")
add_library(tw_all INTERFACE)

function(tw_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    if(sources)
        add_library(tw_${name} STATIC ${sources})
        target_include_directories(tw_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(tw_${name} PUBLIC ${ARG_DEPS})
        target_compile_options(tw_${name} PRIVATE -Wall -Wextra)
        target_compile_definitions(tw_${name} PRIVATE
            TW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            TW_BUILD_DIR="${PROJECT_BINARY_DIR}")
    else()
        add_library(tw_${name} INTERFACE)
        target_include_directories(tw_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(tw_${name} INTERFACE ${ARG_DEPS})
    endif()
    target_link_libraries(tw_all INTERFACE tw_${name})
    set(TW_MODULES ${TW_MODULES} ${name} CACHE INTERNAL "")
endfunction()

# One test executable per layer, from tests/NAME, linked to that layer only, so a layer's
# tests build and run while other layers are being worked on. tests/tools drives the built
# executables (tarrowind-level) and therefore needs everything.
function(tw_add_test_executable name libs)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
    if(NOT tests)
        return()
    endif()
    add_executable(tw_tests_${name} ${tests})
    target_link_libraries(tw_tests_${name} PRIVATE ${libs} GTest::gtest_main GTest::gmock)
    target_include_directories(tw_tests_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(tw_tests_${name} PRIVATE -Wall -Wextra)
    target_compile_definitions(tw_tests_${name} PRIVATE
        TW_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        TW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TW_BUILD_DIR="${PROJECT_BINARY_DIR}"
        TW_TOOL_LEVEL="$<TARGET_FILE:tarrowind-level>"
        TW_TOOL_GAME="$<TARGET_FILE:tarrowind>"
        TW_CMAKE_COMMAND="${CMAKE_COMMAND}")
    gtest_discover_tests(tw_tests_${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

function(tw_module_tests)
    foreach(name ${TW_MODULES})
        tw_add_test_executable(${name} tw_${name})
    endforeach()
    tw_add_test_executable(tools tw_all)
    if(TARGET tw_tests_tools)
        add_dependencies(tw_tests_tools tarrowind-level tarrowind)
    endif()
endfunction()
