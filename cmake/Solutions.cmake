# The built-in levels' written solutions, compiled into the level play:
# tw::embedded::solutions::find("00.solution"). The pause menu offers one to a player who
# keeps losing the level.
file(GLOB TW_SOLUTION_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/levels/src/*.solution)
set(TW_SOLUTION_ENTRIES "")
foreach(path ${TW_SOLUTION_SOURCES})
    get_filename_component(name ${path} NAME)
    list(APPEND TW_SOLUTION_ENTRIES "${name}=${path}")
endforeach()
tw_embed(tw_solution_data solutions FILES ${TW_SOLUTION_ENTRIES})
target_link_libraries(tw_play PUBLIC tw_solution_data)
