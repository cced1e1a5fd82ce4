orv_add_fuzz_target(video_probe LIBS stage)
