orv_add_fuzz_target(shape_file LIBS orv)
