# What `cmake --install` puts under the prefix: the programs, the sounds, the icon in the usual
# sizes, the desktop entry, the manual pages and bash completion. Icons, manual pages and the
# completion are made at build time from the built programs, so they always match them.
include(GNUInstallDirs)

install(TARGETS morvale-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# morvale-cli finds them relative to its own folder (MORVALE_CLI_FILES_DIR, set in cli/).
install(TARGETS morvale_cli_files morvale_cli_movies morvale_cli_search
        LIBRARY DESTINATION ${MORVALE_CLI_FILES_DIR})
# The package's name in lower case, where Debian looks for it (GNUInstallDirs would use
# the project's name).
set(MORVALE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/morvale)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${MORVALE_DOC_DIR})

set(MORVALE_PACKAGE_MAINTAINER "Morvale maintainers <maintainers@morvale.invalid>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")
set(MORVALE_DEB_VERSION "${PROJECT_VERSION}-1")
configure_file(packaging/changelog.Debian ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)

# morvale-cli writes its own bash completion and manual page from the commands and options it
# parses (--completion bash, --man-page), so neither can drift from --help.
set(MORVALE_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(cli_completion ${CMAKE_BINARY_DIR}/packaging/bash-completion/morvale-cli)
add_custom_command(
  OUTPUT ${cli_completion}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:morvale-cli> "-DARGUMENTS=--completion;bash"
          -DOUTPUT=${cli_completion} -P ${PROJECT_SOURCE_DIR}/cmake/WriteProgramOutput.cmake
  DEPENDS morvale-cli ${PROJECT_SOURCE_DIR}/cmake/WriteProgramOutput.cmake
  COMMENT "Writing the bash completion of morvale-cli"
  VERBATIM)
add_custom_target(morvale_cli_completion ALL DEPENDS ${cli_completion})
install(FILES ${cli_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Manual pages, compressed with gzip -9n as Debian wants them (man reads them under any prefix
# as well). The window's page is help2man's reading of its --help and --version.
find_program(HELP2MAN_EXECUTABLE help2man)
find_program(GZIP_EXECUTABLE gzip)
if(NOT GZIP_EXECUTABLE)
  message(WARNING "gzip is missing: no manual pages will be installed")
endif()

set(cli_page ${MORVALE_MAN_DIR}/morvale-cli.1)
if(GZIP_EXECUTABLE)
  add_custom_command(
    OUTPUT ${cli_page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:morvale-cli> -DARGUMENTS=--man-page
            -DOUTPUT=${cli_page} -P ${PROJECT_SOURCE_DIR}/cmake/WriteProgramOutput.cmake
    COMMAND ${GZIP_EXECUTABLE} -9nf ${cli_page}
    DEPENDS morvale-cli ${PROJECT_SOURCE_DIR}/cmake/WriteProgramOutput.cmake
    COMMENT "Writing the manual page morvale-cli.1"
    VERBATIM)
  add_custom_target(morvale-cli_man_page ALL DEPENDS ${cli_page}.gz)
  install(FILES ${cli_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# morvale_add_man_page(NAME TARGET DESCRIPTION): help2man runs the program TARGET.
function(morvale_add_man_page name target description)
  if(NOT HELP2MAN_EXECUTABLE OR NOT GZIP_EXECUTABLE)
    message(WARNING "help2man or gzip is missing: no manual page for ${name}")
    return()
  endif()
  set(page ${MORVALE_MAN_DIR}/${name}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info --section=1 "--name=${description}"
            --version-string=${PROJECT_VERSION} --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP_EXECUTABLE} -9nf ${page}
    DEPENDS ${target}
    COMMENT "Writing the manual page ${name}.1"
    VERBATIM)
  add_custom_target(${name}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

if(MORVALE_BUILD_GUI)
  install(TARGETS morvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY sounds/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvale/sounds)
  install(FILES packaging/morvale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  morvale_add_man_page(morvale morvale
    "a simulated foraging society on a landscape of food, in a window")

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
