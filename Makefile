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

.PHONY: all build test demo install package clean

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

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) $(PACKAGE_BUILD)
