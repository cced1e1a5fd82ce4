orv_add_fuzz_target(stored_settings LIBS orv)
