if(TARGET orv-testing)
    orv_add_fuzz_target(scene_file LIBS orv-testing RUNS 500)
endif()
