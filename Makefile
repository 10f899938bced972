# SPDX-License-Identifier: MIT
# Convenience front end to the CMake build.
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Installing and packaging build without the tests, in folders of their own.
INSTALL_BUILD ?= $(BUILD)-install
PACKAGE_BUILD ?= $(BUILD)-package
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DHANFONT_TESTS=OFF

# The fuzzers: clang with libFuzzer, AddressSanitizer and UBSan, each run for
# FUZZ_SECONDS from the seeds in fuzz/corpus/, FUZZ_JOBS at a time.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_JOBS ?= 2
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

.PHONY: all build test demo install package windows windows-test clean fuzz web web-test

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	sh demo.sh $(BUILD)

$(INSTALL_BUILD)/CMakeCache.txt:
	cmake -S . -B $(INSTALL_BUILD) $(RELEASE_FLAGS) $(CMAKE_FLAGS)

install: $(INSTALL_BUILD)/CMakeCache.txt
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)" --strip

# Debian's hardening flags, as a Debian package build would use them.
$(PACKAGE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(PACKAGE_BUILD) $(RELEASE_FLAGS) -DHANFONT_DEBIAN=ON -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" $(CMAKE_FLAGS)

package: $(PACKAGE_BUILD)/CMakeCache.txt
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DHANFONT_FUZZ=ON -DHANFONT_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)

# Windows: cross-built with mingw-w64, libpng from Debian's source package,
# GoogleTest from Debian's googletest sources; tests run under wine.
WINDOWS_BUILD ?= build-windows
WINDOWS_DEPS = $(WINDOWS_BUILD)/deps
MINGW_TOOLCHAIN = $(CURDIR)/cmake/mingw-w64.cmake
WINE_ENV = WINEPREFIX="$(abspath $(WINDOWS_BUILD))/wine" WINEDEBUG=-all
WINE64 ?= $(shell command -v wine64 || echo /usr/lib/wine/wine64)

$(WINDOWS_DEPS)/lib/libpng16.a:
	src=$$(sh cmake/debian-source.sh $(WINDOWS_DEPS)/apt libpng1.6) && \
	cmake -S "$$src" -B $(WINDOWS_DEPS)/libpng-build -DCMAKE_TOOLCHAIN_FILE=$(MINGW_TOOLCHAIN) \
	  -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX="$(abspath $(WINDOWS_DEPS))" > /dev/null && \
	cmake --build $(WINDOWS_DEPS)/libpng-build -j $(JOBS) && cmake --install $(WINDOWS_DEPS)/libpng-build > /dev/null

$(WINDOWS_BUILD)/CMakeCache.txt: $(WINDOWS_DEPS)/lib/libpng16.a
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(MINGW_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DHANFONT_WINDOWS_DEPS="$(abspath $(WINDOWS_DEPS))" -DHANFONT_GTEST_SOURCE=/usr/src/googletest $(CMAKE_FLAGS)

windows: $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The test suite under wine, then the Windows programs' outputs on the sample
# against those of the Linux build in $(BUILD). One wineserver stays up for
# the whole run (the prefix made first, once): a test started while the last
# one's server shuts down can fail to start at all, so a test that fails is
# run once more, under wine only.
windows-test: windows build
	mkdir -p $(WINDOWS_BUILD)/wine
	$(WINE_ENV) wineserver -p
	{ $(WINE_ENV) $(WINE64) cmd /c exit > /dev/null 2>&1 && \
	  $(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS) --repeat until-pass:2 && \
	  $(WINE_ENV) sh tests/windows-same-output.sh $(BUILD) $(WINDOWS_BUILD); }; \
	  status=$$?; $(WINE_ENV) wineserver -k; exit $$status

# The browser editor: emscripten's build of hangul/ and the page, in WEB_BUILD
# (the page as files, and build-web/hanfont-editor.html as one file); its
# test drives Debian's chromium with Playwright and checks against $(BUILD)'s
# hanfont. Debian's emcc finds its optimizer's modules through NODE_PATH.
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs

$(WEB_BUILD)/CMakeCache.txt:
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel $(CMAKE_FLAGS)

web: $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web/node_modules/playwright-core:
	cd web && npm install --no-audit --no-fund

web-test: web build web/node_modules/playwright-core
	HANFONT=$(abspath $(BUILD))/hanfont/hanfont EDITOR=$(abspath $(WEB_BUILD))/hanfont-editor.html \
	  node --test web/editor.test.mjs
