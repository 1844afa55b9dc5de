# What `cmake --install` puts under the prefix: the programs, the sounds, the icon in the usual
# sizes, the desktop entry, the manual pages and bash completion. Icons and manual pages are
# made at build time from the built programs, so they always match them.
include(GNUInstallDirs)

install(TARGETS morvale-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# morvale-cli finds it relative to its own folder (MORVALE_CLI_FILES_DIR, set in cli/).
install(TARGETS morvale_cli_files LIBRARY DESTINATION ${MORVALE_CLI_FILES_DIR})
install(FILES packaging/bash-completion/morvale-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The package's name in lower case, where Debian looks for it (GNUInstallDirs would use
# the project's name).
set(MORVALE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/morvale)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${MORVALE_DOC_DIR})

set(MORVALE_PACKAGE_MAINTAINER "Morvale maintainers <maintainers@morvale.invalid>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")
set(MORVALE_DEB_VERSION "${PROJECT_VERSION}-1")
configure_file(packaging/changelog.Debian ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)

# Manual pages: help2man reads --help and --version of the built programs. Debian wants them
# compressed with gzip -9n, which man reads under any prefix as well.
find_program(HELP2MAN_EXECUTABLE help2man)
find_program(GZIP_EXECUTABLE gzip)
if(NOT HELP2MAN_EXECUTABLE OR NOT GZIP_EXECUTABLE)
  message(WARNING "help2man or gzip is missing: no manual pages will be installed")
endif()
set(MORVALE_MAN_DIR ${CMAKE_BINARY_DIR}/man)
configure_file(packaging/cli-help-for-man.sh ${MORVALE_MAN_DIR}/tools/morvale-cli COPYONLY)

# morvale_add_man_page(NAME TARGET DESCRIPTION COMMAND...): COMMAND is what help2man runs.
function(morvale_add_man_page name target description)
  if(NOT HELP2MAN_EXECUTABLE OR NOT GZIP_EXECUTABLE)
    return()
  endif()
  set(page ${MORVALE_MAN_DIR}/${name}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env MORVALE_CLI=$<TARGET_FILE:morvale-cli>
            ${HELP2MAN_EXECUTABLE} --no-info --section=1
            "--name=${description}" --version-string=${PROJECT_VERSION} --output=${page} ${ARGN}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${page}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/packaging/cli-help-for-man.sh
    COMMENT "Writing the manual page ${name}.1"
    VERBATIM)
  add_custom_target(${name}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

morvale_add_man_page(morvale-cli morvale-cli
  "runs, sweeps and landscapes of a simulated foraging society, without a window"
  ${MORVALE_MAN_DIR}/tools/morvale-cli)

if(MORVALE_BUILD_GUI)
  install(TARGETS morvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY sounds/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvale/sounds)
  install(FILES packaging/morvale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  morvale_add_man_page(morvale morvale
    "a simulated foraging society on a landscape of food, in a window"
    $<TARGET_FILE:morvale>)

  set(icon_files "")
  foreach(size 16 24 32 48 64 128 256)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/morvale.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps
      COMMAND morvale_write_icon ${size} ${icon}
      DEPENDS morvale_write_icon
      VERBATIM)
    list(APPEND icon_files ${icon})
  endforeach()
  add_custom_target(morvale_icons ALL DEPENDS ${icon_files})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${GZIP_EXECUTABLE} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  VERBATIM)
add_custom_target(morvale_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
