# The two commands: `make run` and `make test`. A plain `make` installs what is missing and builds.
# JOBS limits the parallel compile jobs (default: every core), e.g. `make test JOBS=4`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CLANG_BUILD_DIR ?= build-clang

.PHONY: all deps configure build test sanitize asan-ubsan tsan run bench fuzz format package test-clang clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLUDO_WERROR=ON >/dev/null

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer, built into its own folder.
SANITIZE_DIR ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1:abort_on_error=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizer-suppressions.txt

# Then every test once more under ThreadSanitizer (the tsan target below), after the first run even with -j.
sanitize: asan-ubsan
	@$(MAKE) --no-print-directory tsan

asan-ubsan: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUDO_WERROR=ON -DLUDO_SANITIZE=ON >/dev/null
	@$(SANITIZE_ENV) cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 1200


# Only what scripts/run starts: the client, the server and the headless demo.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ludo ludo-server ludo-demo
	@scripts/run

bench: build
	@scripts/bench

# The two Debian packages (ludo, ludo-server) in $(BUILD_DIR), then the installation test on them.
package: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ludo ludo-server ludo_icon_png
	@cd $(BUILD_DIR) && cpack -G DEB
	@scripts/test-install $(BUILD_DIR) --deb

# The client and its tests with clang and libc++ (the Android NDK's toolchain), in their own folder;
# GoogleTest is built from its sources and toml++ used header-only, with the same compiler and library.
test-clang: deps
	@cmake -S . -B $(CLANG_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLUDO_WERROR=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
		-DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DLUDO_GTEST_SOURCE=/usr/src/googletest -DLUDO_BENCH=OFF \
		-DLUDO_TOML_HEADER_ONLY=ON >/dev/null
	@cmake --build $(CLANG_BUILD_DIR) -j $(JOBS)
	@cd $(CLANG_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The fuzz targets need clang; they build into their own folder.
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_C_COMPILER=clang -DLUDO_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_codec

# Every test under ThreadSanitizer, in its own build folder (also part of `make sanitize`); the server runs
# four threads in every test.
# (asio's fences, which ThreadSanitizer cannot follow, give way to the locks of its queues.)
tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUDO_WERROR=ON \
		-DCMAKE_CXX_FLAGS="-fsanitize=thread -DASIO_DISABLE_FENCED_BLOCK" -DCMAKE_C_FLAGS="-fsanitize=thread" \
		-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && LUDO_SERVER_THREADS=4 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan-suppressions.txt" \
		ctest --output-on-failure -j $(JOBS) --timeout 1200

# Every C++ file of the tree, outside the build folders.
format: deps
	@find . \( -path './build*' -o -path './.git' -o -path './run-data' \) -prune -o \
		\( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) build-fuzz build-tsan $(CLANG_BUILD_DIR) $(SANITIZE_DIR)
