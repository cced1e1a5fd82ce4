orv_add_fuzz_target(banner_cache LIBS orv)
