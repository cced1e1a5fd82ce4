orv_add_fuzz_target(audio_bank LIBS fmod)
