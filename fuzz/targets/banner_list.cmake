orv_add_fuzz_target(banner_list LIBS orv)
