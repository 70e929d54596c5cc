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
# sources to build for Windows, Wine to run the tests (its 32-bit half,
# wine32 of the i386 architecture, is added in windows-deps), and the MinGW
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

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps windows-deps wine32-deps build run test test-sanitize package windows \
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

# The 32-bit Windows programs run under Wine's 32-bit half, which Debian
# ships for the i386 architecture: on an amd64 machine that architecture is
# added first. Elsewhere there is none to add, and the 32-bit suite is
# skipped if nothing can run it.
wine32-deps: windows-deps
	@if [ "$$(dpkg --print-architecture)" = amd64 ] && \
	  ! dpkg-query -W -f='$${Status}\n' wine32:i386 2>/dev/null | grep -q 'ok installed'; then \
	  echo "Installing: wine32:i386"; \
	  { dpkg --print-foreign-architectures | grep -qx i386 || \
	    $(SUDO) dpkg --add-architecture i386; } && \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends wine32:i386; \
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
# cross-built with MinGW-w64. The 64-bit build makes the one installer, so it
# is told where the 32-bit programs are.
windows: windows-deps wine32-deps
	cmake -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
	cmake --build $(WIN32_DIR) -j $(JOBS)
	cmake -S . -B $(WIN64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DQUORVANE_WIN32_BUILD_DIR=$(CURDIR)/$(WIN32_DIR)
	cmake --build $(WIN64_DIR) -j $(JOBS)

# The suites of both builds under Wine, one after the other, each in a prefix
# of its own inside its build folder: a 64-bit one, and for the 32-bit build
# a 32-bit one, as on 32-bit Windows. Where the kernel cannot run 32-bit
# programs, the 32-bit suite is skipped but for its header, import and
# manifest checks, which need nothing run.
test-windows: windows
	@status=0; \
	bash tests/run_wine_suite.sh $(WIN64_DIR) win64 $(JOBS) || status=1; \
	if bash tests/runs_32bit_code.sh $(WIN32_DIR); then \
	  bash tests/run_wine_suite.sh $(WIN32_DIR) win32 $(JOBS) || status=1; \
	else \
	  echo "Skipping the 32-bit Windows suite but its header, import and manifest checks: this kernel cannot run 32-bit programs"; \
	  for program in quorvane-cli:console quorvane:windows; do \
	    cmake -DOBJDUMP=i686-w64-mingw32-objdump -DFORMAT=pei-i386 \
	      -DPROGRAMS=$(WIN32_DIR)/$${program%:*}.exe -DSUBSYSTEM=$${program#*:} \
	      -P tests/check_imports.cmake || status=1; \
	    cmake -DPROGRAMS=$(WIN32_DIR)/$${program%:*}.exe \
	      -P tests/check_manifest.cmake || status=1; \
	  done; \
	fi; \
	exit $$status

# The zip of each Windows build, quorvane-VERSION-win64.zip in build-win64/
# and quorvane-VERSION-win32.zip in build-win32/, and the one installer for
# both, quorvane-VERSION-setup.exe in build-win64/.
package-windows: windows
	cd $(WIN64_DIR) && cpack -G "ZIP;NSIS"
	cd $(WIN32_DIR) && cpack -G ZIP

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-fuzz $(WIN64_DIR) $(WIN32_DIR)
