if(TARGET orv-testing)
    orv_add_fuzz_target(scene_file LIBS orv-testing)
endif()
