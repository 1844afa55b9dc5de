# The Debian package, made by `cpack -G DEB` from what cmake --install puts under /usr.
# Dependencies come from dpkg-shlibdeps reading the binaries; scripts/package.sh drives it.
set(CPACK_PACKAGE_NAME morvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Morvale maintainers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${MORVALE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulated foraging society for classroom experiments")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_NAME morvale)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORVALE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for one interpreter version and hands out NumPy arrays; shlibdeps
# cannot see either.
if(TARGET morvale_python)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${MORVALE_PYTHON_VERSION}~), python3 (<< ${MORVALE_PYTHON_NEXT_VERSION}), python3-numpy")
endif()
# CPack puts the summary in front, indents the lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Morvale simulates a small society of foragers on a landscape of food. A
window shows the landscape and the agents as they move and eat, with the
statistics of each run; the multiple-runs experiment sweeps the daily ration
and draws a histogram of efficiency.

The command line program morvale-cli makes single runs, ration sweeps,
landscapes and multi-factor experiments without a window, with a crash-safe
run store, JSON output, CSV tables and PNG plots; the Python module drives
the same engine.

Morvale is free software under the MIT licence.")

include(CPack)
