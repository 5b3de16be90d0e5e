# tw_embed(TARGET GROUP FILES name=path ...): compiles files into the program.
# Code finds the bytes with tw::embedded::GROUP::find("name") (see src/platform/Embedded.h).
function(tw_embed target group)
    cmake_parse_arguments(ARG "" "" "FILES;DEPENDS" ${ARGN})
    set(out ${CMAKE_BINARY_DIR}/generated/${target}.cpp)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
    set(paths "")
    foreach(entry ${ARG_FILES})
        string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
        list(APPEND paths ${path})
    endforeach()
    add_custom_command(OUTPUT ${out}
        COMMAND tw-embed ${out} ${group} ${ARG_FILES}
        DEPENDS tw-embed ${paths} ${ARG_DEPENDS}
        COMMENT "Embedding ${group}"
        VERBATIM)
    add_library(${target} STATIC ${out})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
