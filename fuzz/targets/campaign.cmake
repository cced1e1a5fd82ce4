orv_add_fuzz_target(campaign LIBS orv)
