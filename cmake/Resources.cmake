# Configuration documents compiled into the executables: tw::embedded::config::find("Game_Config.xml").
file(GLOB TW_CONFIG_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/config/*.xml)
set(TW_CONFIG_ENTRIES "")
foreach(path ${TW_CONFIG_FILES})
    get_filename_component(fname ${path} NAME)
    list(APPEND TW_CONFIG_ENTRIES "${fname}=${path}")
endforeach()
tw_embed(tw_config_data config FILES ${TW_CONFIG_ENTRIES})
