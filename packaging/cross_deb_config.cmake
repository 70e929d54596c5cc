# Read by cpack in a build for another machine's Linux (an ARM build made on
# amd64, say). dpkg-shlibdeps finds the libraries the programs use, and what
# each asks for as a dependency, among those of the architecture dpkg names
# as the host, by default this machine's own: it is told the package's.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
endif()
