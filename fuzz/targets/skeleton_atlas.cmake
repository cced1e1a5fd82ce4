orv_add_fuzz_target(skeleton_atlas SOURCES ${ORV_FUZZ_DIR}/targets/skeleton_atlas.cpp ${ORV_FUZZ_DIR}/support/SkeletonFixture.cpp LIBS skeleton)
