# make run   build the programs (curbo-shot too), start Graph on the
#            examples (scripts/setup installs what building needs first)
# make curbo build and start curbo on the example data files
# make test  install the test packages when missing (scripts/setup test),
#            build and run every test, normal and sanitizer builds, and a
#            few seconds of each fuzz target
# make fuzz  run each fuzz target for FUZZ_SECONDS (60 unless given)
# make bench build and run the benchmarks
# make deb   build the Debian package (debian/) with dpkg-buildpackage from a
#            copy of the tree in build-deb/velmora-tools/; the packages
#            land in build-deb/
# make test-package  the package as a user installs it: lintian, then apt in a
#            fresh minimal Debian 12 (debootstrap; as root, a few minutes)

BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
DEB_BUILD  := build-deb
FUZZ_SECONDS := 60
JOBS       := $(shell nproc)

.PHONY: all setup setup-test build programs build-asan build-fuzz run curbo test fuzz bench deb test-package clean

all: build

setup:
	./scripts/setup

setup-test:
	./scripts/setup test

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

# the programs alone; a build folder made here first goes without the tests,
# whose packages the build list of scripts/setup leaves out
programs:
	test -f $(BUILD)/CMakeCache.txt || \
	    cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS) --target Graph ruvo curbo curbo-shot

build-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# the fuzz targets alone (fuzz/CMakeLists.txt), with clang's libFuzzer
# (a folder configured from fuzz/ alone, as the targets were once built, is
# made anew: cmake refuses a folder of another source tree)
build-fuzz:
	@! grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$$' $(FUZZ_BUILD)/CMakeCache.txt || rm -rf $(FUZZ_BUILD)
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
	    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

run: programs
	./scripts/run-graph $(BUILD)

curbo: programs
	cd examples && ../$(BUILD)/viewer/curbo amortizat_x.dat amortizat_v.dat rezonanta_x.dat batai_x.dat

# setup first, before any build starts: make -j keeps the order
test: setup-test
	$(MAKE) build build-asan build-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: build-fuzz
	sh fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	$(BUILD)/bench/velmora_bench
	$(BUILD)/bench/graph_bench
	$(BUILD)/bench/ruvo_bench
	$(BUILD)/bench/graph_load

# the tree as git knows it (new files not ignored included), with the
# changes not committed yet
deb:
	rm -rf $(DEB_BUILD)/velmora-tools && mkdir -p $(DEB_BUILD)/velmora-tools
	git ls-files -z --cached --others --exclude-standard | \
	    tar --null -T - --ignore-failed-read -cf - | tar -C $(DEB_BUILD)/velmora-tools -xf -
	cd $(DEB_BUILD)/velmora-tools && \
	    DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" dpkg-buildpackage -us -uc
	ls $(DEB_BUILD)/*.deb $(DEB_BUILD)/*.changes

test-package: deb
	scripts/test-package $(DEB_BUILD)/velmora-tools_*.changes

# never through a fresh system's mount that a killed test left behind
clean:
	rm -rf --one-file-system $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) build-ci
