orv_add_fuzz_target(particles LIBS stage)
