# make run: install what is missing, build, start the tool with the substitute device libraries.
# make test: the same build, then every test.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
JOBS ?= $(shell nproc)
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev \
            xvfb xauth fonts-wine iputils-ping clang libclang-rt-14-dev locales

.PHONY: all deps build run test test-asan fuzz fuzz-replay bench clean

all: build

# Installs only the packages that are missing; apt-get update runs once, and only then.
deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing </dev/null; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS)

run: build
	LD_LIBRARY_PATH=$(CURDIR)/$(BUILD)/sim $(BUILD)/app/velmora

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	LD_LIBRARY_PATH=$(CURDIR)/$(ASAN_BUILD)/sim ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# Fuzzes each target for FUZZ_TIME seconds from the stored corpus; findings go to $(FUZZ_BUILD)/artifacts.
fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@for t in fuzz_floattext fuzz_passcount; do mkdir -p $(FUZZ_BUILD)/work/$$t $(FUZZ_BUILD)/artifacts; \
	  $(FUZZ_BUILD)/$$t -max_total_time=$(FUZZ_TIME) -max_len=64 -artifact_prefix=$(FUZZ_BUILD)/artifacts/ \
	    $(FUZZ_BUILD)/work/$$t fuzz/corpus/$$t fuzz/seeds/$$t || exit 1; done

# Replays the stored corpus and seeds once: a quick regression check.
fuzz-replay: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@for t in fuzz_floattext fuzz_passcount; do \
	  $(FUZZ_BUILD)/$$t -runs=0 fuzz/corpus/$$t fuzz/seeds/$$t || exit 1; done

$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; LD_LIBRARY_PATH=$(CURDIR)/$(BUILD)/sim $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
