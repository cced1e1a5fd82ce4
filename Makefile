# The two commands of the README: `make run` and `make test`.
# Both set up the machine, configure and build first.

JOBS ?= $(shell nproc)
BUILD_DIR := build

.PHONY: all setup build build-asan run test test-fast fuzz clean

all: build

setup:
	./scripts/setup

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

# Every test, then the whole suite again under the sanitizers.
test: build
	ctest --preset default
	$(MAKE) build-asan
	ctest --preset asan

# The plain suite alone, for quick iterations.
test-fast: build
	ctest --preset default

# Every fuzz target for FUZZ_SECONDS (default 60) each, under the sanitizers (clang, libFuzzer).
fuzz: setup
	./scripts/fuzz

run: build
	./scripts/run-book $(BUILD_DIR)

clean:
	rm -rf build build-asan build-fuzz
