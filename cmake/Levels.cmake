# Built-in levels compiled into the executables: tw::embedded::levels::find("level00.lvl").
# Each level is written as text in assets/levels/src/NN.level and compiled by tw-levelc
# into <build>/levels/levelNN.lvl, the zlib-compressed binary level form. The compiler
# links only tw_level, so it never depends on the game classes that embed its output.
file(GLOB TW_LEVELC_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/levelc/*.cpp)
add_executable(tw-levelc ${TW_LEVELC_SOURCES})
target_link_libraries(tw-levelc PRIVATE tw_level)
target_compile_options(tw-levelc PRIVATE -Wall -Wextra)

file(GLOB TW_LEVEL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/levels/src/*.level)
set(TW_LEVEL_DIR ${CMAKE_BINARY_DIR}/levels)
file(MAKE_DIRECTORY ${TW_LEVEL_DIR})
set(TW_LEVEL_ENTRIES "")
foreach(path ${TW_LEVEL_SOURCES})
    get_filename_component(number ${path} NAME_WE)
    set(out ${TW_LEVEL_DIR}/level${number}.lvl)
    add_custom_command(OUTPUT ${out}
        COMMAND tw-levelc ${path} ${out}
        DEPENDS tw-levelc ${path}
        COMMENT "Compiling level ${number}"
        VERBATIM)
    list(APPEND TW_LEVEL_ENTRIES "level${number}.lvl=${out}")
endforeach()
tw_embed(tw_level_data levels FILES ${TW_LEVEL_ENTRIES})

# The solution planner (run by hand when a level's plan changes; see tools/levelc/plan).
add_executable(tw-levelplan ${PROJECT_SOURCE_DIR}/tools/levelc/plan/main.cpp)
target_link_libraries(tw-levelplan PRIVATE tw_world)
target_compile_options(tw-levelplan PRIVATE -Wall -Wextra)
