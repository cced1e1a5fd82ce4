orv_add_fuzz_target(picture LIBS stage)
