orv_add_fuzz_target(push_payload LIBS orv)
