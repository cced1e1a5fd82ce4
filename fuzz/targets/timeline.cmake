orv_add_fuzz_target(timeline LIBS stage)
