if(TARGET orv-app)
    orv_add_fuzz_target(touch_script LIBS orv-app)
endif()
