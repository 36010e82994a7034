# Installing tagloom like a desktop program, and its Debian package (cpack -G DEB).
#
# The real tagloomw lives in a folder of its own with the help document and the icons
# beside it, because the program finds them through its own file name. bin/ holds a
# relative link to it, so the installed tree works from any prefix and under a DESTDIR.
# Programs whose targets are not part of this tree are left out.
include(GNUInstallDirs)

set(TAGLOOM_INSTALL_PROGRAMDIR lib/tagloom CACHE STRING
    "Folder, relative to the prefix, of the real tagloomw and the files it finds beside it")
set(TAGLOOM_PACKAGE_MAINTAINER "tagloom maintainers <maintainers@tagloom.invalid>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
set(TAGLOOM_PACKAGE_COPYRIGHT "2026 The tagloom developers" CACHE STRING
    "Years and holders for the package's copyright file")

# The manual page of each program, by target; its version is filled in from
# project(VERSION).
set(tagloom_man_tagloomw app/tagloomw.1.in)
set(tagloom_man_thesimport thesaurus/thesimport/thesimport.1.in)
set(tagloom_man_thesrecip thesaurus/thesrecip/thesrecip.1.in)
set(tagloom_man_tagloom cli/tagloom.1.in)

set(tagloom_stage ${PROJECT_BINARY_DIR}/install-stage)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
find_program(TAGLOOM_GZIP gzip REQUIRED)

# Debian wants manual pages and the changelog compressed at the highest level, without
# a time stamp, so packages rebuild byte for byte; other prefixes read them as well.
set(tagloom_gzipped)
function(tagloom_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(output ${tagloom_stage}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TAGLOOM_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source})
  set(tagloom_gzipped ${tagloom_gzipped} ${output} PARENT_SCOPE)
  install(FILES ${output} DESTINATION ${destination})
endfunction()

set(tagloom_static_programs)
foreach(program tagloomw thesimport thesrecip tagloom)
  if(NOT TARGET ${program})
    continue()
  endif()
  if(program STREQUAL tagloomw)
    install(TARGETS tagloomw RUNTIME DESTINATION ${TAGLOOM_INSTALL_PROGRAMDIR})
  else()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    get_target_property(options ${program} LINK_OPTIONS)
    if("-static" IN_LIST options)
      list(APPEND tagloom_static_programs ${program})
    endif()
  endif()
  set(page ${PROJECT_SOURCE_DIR}/${tagloom_man_${program}})
  if(EXISTS ${page})
    configure_file(${page} ${tagloom_stage}/man/${program}.1 @ONLY)
    tagloom_install_gzipped(${tagloom_stage}/man/${program}.1 ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(WARNING "${program} is installed without its manual page ${tagloom_man_${program}}")
  endif()
endforeach()

if(TARGET tagloomw)
  set(programdir ${TAGLOOM_INSTALL_PROGRAMDIR})
  install(FILES ${PROJECT_BINARY_DIR}/app/TAGLOOMW.WRI DESTINATION ${programdir})
  install(DIRECTORY app/icons DESTINATION ${programdir})
  file(RELATIVE_PATH target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${programdir}/tagloomw)
  file(MAKE_DIRECTORY ${tagloom_stage}/bin)
  file(CREATE_LINK ${target} ${tagloom_stage}/bin/tagloomw SYMBOLIC)
  install(FILES ${tagloom_stage}/bin/tagloomw DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES app/tagloomw.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES app/icons/ICON_1.svg RENAME tagloomw.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
endif()

# bash finds the completion of a command under its name in this folder when it is first
# completed.
if(TARGET tagloom)
  install(FILES cli/tagloom.bash RENAME tagloom
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
endif()

# The copyright file and changelog every Debian package carries; useful under any prefix.
configure_file(cmake/debian/copyright.in ${tagloom_stage}/copyright @ONLY)
configure_file(cmake/debian/changelog.in ${tagloom_stage}/changelog @ONLY)
install(FILES ${tagloom_stage}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
tagloom_install_gzipped(${tagloom_stage}/changelog ${CMAKE_INSTALL_DOCDIR})

# The console programs are linked statically on purpose, for their start-up time.
if(tagloom_static_programs)
  # lintian names the files of a package without the leading "/".
  string(REGEX REPLACE "^/" "" packaged_bindir
         "${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  set(overrides "# Linked statically on purpose: they start once for every file they handle.\n")
  foreach(program ${tagloom_static_programs})
    string(APPEND overrides
           "${PROJECT_NAME}: statically-linked-binary [${packaged_bindir}/${program}]\n")
  endforeach()
  file(WRITE ${tagloom_stage}/lintian-overrides "${overrides}")
  install(FILES ${tagloom_stage}/lintian-overrides RENAME ${PROJECT_NAME}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
endif()

add_custom_target(tagloom_install_files ALL DEPENDS ${tagloom_gzipped})

set(tagloom_package_also "The thesaurus tools thesimport and thesrecip come with it.")
if(TARGET tagloom)
  set(tagloom_package_also "The package also holds tagloom, a console program that runs the same
conversions from scripts and make files, and the thesaurus tools thesimport
and thesrecip.")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAGLOOM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workbench for writing HTML pages by hand")
# CPack puts the summary before this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tagloomw is a desktop program whose one window is a panel of push buttons
between an anchor file, the clipboard, the anchor list, a text file, an HTML
file and a web browser. It harvests anchors from HTML, keeps and exchanges the
anchor list, writes named anchors and links into HTML files, and converts
outlines, index files and thesaurus files to HTML.
.
${tagloom_package_also}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its window-system plugins at run time; no library link names them.
if(TARGET tagloom_win_qt)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
