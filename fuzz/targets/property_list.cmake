orv_add_fuzz_target(property_list LIBS orv)
