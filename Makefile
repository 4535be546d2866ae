# make run   install what is missing, build, start Graph on the examples
# make curbo build and start curbo on the example data files
# make test  build and run every test, normal and sanitizer builds
# make bench build and run the benchmarks

BUILD      := build
ASAN_BUILD := build-asan
JOBS       := $(shell nproc)

.PHONY: all setup build build-asan run curbo test bench clean

all: build

setup:
	./scripts/setup

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: setup build
	./scripts/run-graph $(BUILD)

curbo: build
	cd examples && ../$(BUILD)/viewer/curbo amortizat_x.dat amortizat_v.dat rezonanta_x.dat batai_x.dat

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/velmora_bench
	$(BUILD)/frontend/graph_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
