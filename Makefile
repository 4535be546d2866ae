# make run   install what is missing, build, start Graph on the examples
# make curbo build and start curbo on the example data files
# make test  build and run every test, normal and sanitizer builds, and a
#            few seconds of each fuzz target
# make fuzz  run each fuzz target for FUZZ_SECONDS (60 unless given)
# make bench build and run the benchmarks
# make deb   build the Debian package into build-deb/packages/
# make test-package  the package as a user installs it: lintian, then apt in a
#            fresh minimal Debian 12 (debootstrap; as root, a few minutes)

BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
DEB_BUILD  := build-deb
FUZZ_SECONDS := 60
JOBS       := $(shell nproc)

.PHONY: all setup build build-asan build-fuzz run curbo test fuzz bench deb test-package clean

all: build

setup:
	./scripts/setup

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# clang's libFuzzer, in a project of its own (fuzz/CMakeLists.txt)
build-fuzz:
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

run: setup build
	./scripts/run-graph $(BUILD)

curbo: build
	cd examples && ../$(BUILD)/viewer/curbo amortizat_x.dat amortizat_v.dat rezonanta_x.dat batai_x.dat

test: build build-asan build-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: build-fuzz
	sh fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	$(BUILD)/bench/velmora_bench
	$(BUILD)/frontend/graph_bench

deb:
	packaging/build-deb $(DEB_BUILD) $(JOBS)

test-package:
	packaging/test-install $(DEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
