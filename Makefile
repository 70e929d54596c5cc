# Set-up, build, run and test in one step each on a fresh Debian machine.
# The CMake project underneath can be used directly; see README.md.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need: Qt 6 for the window program,
# Xvfb and Xlib for the test that runs it on a real X server, with xdotool to
# press keys and xclip to read the clipboard, Qt's Wayland plugin for the test
# where no compositor answers, and the tools the packaging test uses.
PACKAGES := cmake g++ make libgtest-dev qt6-base-dev qt6-wayland xvfb \
            libx11-dev xdotool xclip dpkg-dev file desktop-file-utils \
            man-db groff-base

# The Windows cross builds: MinGW-w64 for both architectures, GoogleTest's
# sources to build for Windows, Wine to run the 64-bit tests, and the MinGW
# objdump the import check uses; the window program's icon is drawn with
# rsvg-convert and icotool, and its test runs on Xvfb with an Xlib helper,
# xdotool to move the pointer and press keys, xclip to read the clipboard
# and xwininfo to find the tooltip. NSIS makes
# the installer; the packaging test reads the zip with unzip.
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64 g++-mingw-w64-i686 \
                    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
                    googletest wine wine64 librsvg2-bin icoutils \
                    xvfb g++ libx11-dev xdotool xclip x11-utils nsis unzip
WIN64_DIR ?= build-win64
WIN32_DIR ?= build-win32
# Wine keeps its state in a prefix of its own inside the build folder. It
# stores a Windows file name in the character set of the locale, so the tests
# of paths such as C:\Проекты need a UTF-8 one: a bare machine has none set.
WINE_ENV = WINEPREFIX=$(CURDIR)/$(WIN64_DIR)/wineprefix WINEDEBUG=-all \
           LC_ALL=C.UTF-8

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps windows-deps build run test test-sanitize package windows \
        test-windows package-windows clean

all: build

deps: PACKAGE_LIST = $(PACKAGES)
windows-deps: PACKAGE_LIST = $(WINDOWS_PACKAGES)
deps windows-deps:
	@missing=$$(for p in $(PACKAGE_LIST); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A window where there is a display, console output where there is none.
run: build
	$(BUILD_DIR)/quorvane examples/blink.asm
	@cat examples/blink.map

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DQUORVANE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# quorvane.exe and quorvane-cli.exe for 64-bit and 32-bit Windows,
# cross-built with MinGW-w64.
# Nothing 32-bit can run here, so the 32-bit build leaves its tests out.
windows: windows-deps
	cmake -S . -B $(WIN64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WIN64_DIR) -j $(JOBS)
	cmake -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
	  -DBUILD_TESTING=OFF
	cmake --build $(WIN32_DIR) -j $(JOBS)

# The suite on the 64-bit build under Wine, and the 32-bit program's headers
# and imports. Wine's first start in a new prefix leaves background services
# running that would hold on to the output of whichever program started them,
# so it is started once here on its own. Its server is kept up for the whole
# suite: left to itself it ends a few seconds after its last program, and a
# test starting just then loses its connection to it.
test-windows: windows
	cmake -DOBJDUMP=i686-w64-mingw32-objdump -DFORMAT=pei-i386 \
	  -DPROGRAMS=$(WIN32_DIR)/quorvane-cli.exe -P tests/check_imports.cmake
	cmake -DOBJDUMP=i686-w64-mingw32-objdump -DFORMAT=pei-i386 \
	  -DPROGRAMS=$(WIN32_DIR)/quorvane.exe -DSUBSYSTEM=windows \
	  -P tests/check_imports.cmake
	mkdir -p $(WIN64_DIR)/wineprefix
	$(WINE_ENV) wineserver -k 2>/dev/null || true
	$(WINE_ENV) wineserver -p
	$(WINE_ENV) wineboot -i >/dev/null 2>&1
	$(WINE_ENV) ctest --test-dir $(WIN64_DIR) --output-on-failure -j $(JOBS); \
	  status=$$?; $(WINE_ENV) wineserver -k; exit $$status

# The zip of each Windows build and the installer of the 64-bit one:
# quorvane-VERSION-win64.zip and .exe in build-win64/, and
# quorvane-VERSION-win32.zip in build-win32/.
package-windows: windows
	cd $(WIN64_DIR) && cpack -G "ZIP;NSIS"
	cd $(WIN32_DIR) && cpack -G ZIP

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-fuzz $(WIN64_DIR) $(WIN32_DIR)
