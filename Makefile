# The two commands: `make demo` renders the demo song, `make test` builds and passes the tests.
JOBS        ?= $(shell nproc)
BUILD       ?= build
FUZZ_SECONDS ?= 20
FUZZ_RUNS   ?= 10000000
FUZZ_JOBS   ?= $(shell n=$$(nproc); echo $$(( n < 6 ? n : 6 )))
SOAK_SECONDS ?= 600
CMAKE_FLAGS ?=
WINDOWS_CMAKE_FLAGS ?=
DESTDIR     ?= $(HOME)/.vst

.PHONY: all deps build test demo bench fuzz fuzz-build fuzz-long sanitize tsan soak install clean format skin golden-update windows-test windows

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Rewrites tests/golden/golden-hashes.txt from what this build plays and stores. Run it only on a
# commit whose sound and files are known to be right: the golden suite then tells every change.
golden-update: build
	@$(BUILD)/tests/test_golden --update

demo: build
	@scripts/demo.sh $(BUILD)

bench: build
	@$(BUILD)/bench/orbex_bench --benchmark_counters_tabular=true

# The test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DORBEX_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo"

# The two-thread stress tests built with ThreadSanitizer.
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBEX_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_stress
	@cd build-tsan && ctest --output-on-failure -R '^stress\.'

# SOAK_SECONDS of random traffic from both host threads, built with ThreadSanitizer.
soak: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBEX_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_soak
	@cd build-tsan && SOAK_SECONDS=$(SOAK_SECONDS) ORBEX_TEST_TMP=$(CURDIR)/build-tsan/test-tmp tests/test_soak

fuzz-build: deps
	@cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBEX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

# Every target for FUZZ_RUNS executions, FUZZ_JOBS at once; new coverage is merged into
# fuzz/corpus/.
fuzz-long: fuzz-build
	@scripts/fuzz-long.sh build-fuzz $(FUZZ_RUNS) $(FUZZ_JOBS)

# The library and its factory programs beside it (OrbexFx/DemoFx, made by the build). Program
# files already installed there stay, so programs a user saved into the folder are kept.
install: build
	@mkdir -p "$(DESTDIR)/OrbexFx"
	@cp "$(BUILD)/Orbex.so" "$(DESTDIR)/"
	@cp -r "$(BUILD)/OrbexFx/DemoFx" "$(DESTDIR)/OrbexFx/"
	@echo "installed Orbex.so and its factory programs (OrbexFx/DemoFx) into $(DESTDIR)"

# Both Windows builds, cross-compiled with mingw-w64: build-win32 (i686) and build-win64 (x86_64),
# each with Orbex.dll, orbex-render.exe and the factory programs of the Linux build, and a zip per
# architecture in out/ (Orbex.dll with its OrbexFx/DemoFx folder). The test suite's Windows build
# is its own (WINDOWS_CMAKE_FLAGS=-DORBEX_TESTS=ON builds it here too).
windows: build
	@scripts/windows/install-deps.sh
	@mkdir -p out
	@for target in i686:win32 x86_64:win64; do \
	  cpu=$${target%%:*}; name=$${target##*:}; \
	  cmake -S . -B build-$$name -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-$$cpu.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DORBEX_TESTS=OFF -DORBEX_FACTORY_PROGRAMS=$(CURDIR)/$(BUILD)/OrbexFx \
	    $(WINDOWS_CMAKE_FLAGS) >/dev/null && \
	  cmake --build build-$$name -j $(JOBS) && \
	  cmake --build build-$$name --target orbex-package >/dev/null && \
	  cp build-$$name/Orbex-*-$$name.zip out/ || exit 1; \
	done
	@ls -l build-win32/Orbex.dll build-win64/Orbex.dll out/Orbex-*-win*.zip

# The Windows checks under Wine after `make windows`: the test suite's Windows build (x86_64),
# the cross checks of both DLLs against the Linux build and the editor check.
windows-test:
	@scripts/windows/check.sh $(BUILD)

# Draws the editor's skin pictures into resources/ (committed; the build only embeds them).
skin: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target orbex-skin
	@$(BUILD)/tools/orbex-skin resources

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-tsan build-fuzz build-win32 build-win64 out
