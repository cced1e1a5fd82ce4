orv_add_fuzz_target(skeleton_json SOURCES ${ORV_FUZZ_DIR}/targets/skeleton_json.cpp ${ORV_FUZZ_DIR}/support/SkeletonFixture.cpp LIBS skeleton)
