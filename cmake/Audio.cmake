# Sound effects and music, rendered from assets/sounds/sounds.json by tools/audiogen into
# <build>/assets/sounds/NAME.wav. The game executables depend on the tw_sounds target.
# The synthesiser and its measurements are a library, so the generator's tests can measure
# the rendered files with the same ears the generator levels them by.
file(GLOB TW_AUDIOGEN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/audiogen/*.cpp)
list(REMOVE_ITEM TW_AUDIOGEN_SOURCES ${PROJECT_SOURCE_DIR}/tools/audiogen/main.cpp)
add_library(tw_audiogen STATIC ${TW_AUDIOGEN_SOURCES})
target_include_directories(tw_audiogen PUBLIC ${PROJECT_SOURCE_DIR}/tools/audiogen)
target_link_libraries(tw_audiogen PUBLIC nlohmann_json::nlohmann_json)
target_compile_options(tw_audiogen PRIVATE -Wall -Wextra)
add_executable(tw-audiogen ${PROJECT_SOURCE_DIR}/tools/audiogen/main.cpp)
target_link_libraries(tw-audiogen PRIVATE tw_audiogen)
target_compile_options(tw-audiogen PRIVATE -Wall -Wextra)

set(TW_SOUNDS_SOURCE ${PROJECT_SOURCE_DIR}/assets/sounds/sounds.json)
set(TW_SOUNDS_DIR ${CMAKE_BINARY_DIR}/assets/sounds)
set(TW_SOUNDS_STAMP ${TW_SOUNDS_DIR}/sounds.stamp)
add_custom_command(OUTPUT ${TW_SOUNDS_STAMP}
    COMMAND tw-audiogen ${TW_SOUNDS_SOURCE} ${TW_SOUNDS_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${TW_SOUNDS_STAMP}
    DEPENDS tw-audiogen ${TW_SOUNDS_SOURCE}
    COMMENT "Rendering sounds"
    VERBATIM)
add_custom_target(tw_sounds DEPENDS ${TW_SOUNDS_STAMP})

# The executables are defined after this file is included; attach the dependency once the
# whole directory has been read.
function(tw_sounds_attach)
    foreach(target tarrowind tarrowind-level tw_tests_tools)
        if(TARGET ${target})
            add_dependencies(${target} tw_sounds)
        endif()
    endforeach()
    if(TARGET tw_tests_tools)
        target_link_libraries(tw_tests_tools PRIVATE tw_audiogen)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tw_sounds_attach)
