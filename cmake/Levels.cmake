# Built-in levels compiled into the executables: tw::embedded::levels::find("level00.lvl").
# Each is a zlib-compressed binary level file, assets/levels/levelNN.lvl for NN 00 to 38.
file(GLOB TW_LEVEL_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/levels/level*.lvl)
set(TW_LEVEL_ENTRIES "")
foreach(path ${TW_LEVEL_FILES})
    get_filename_component(fname ${path} NAME)
    list(APPEND TW_LEVEL_ENTRIES "${fname}=${path}")
endforeach()
tw_embed(tw_level_data levels FILES ${TW_LEVEL_ENTRIES})
