# What `cmake --install` and the package put on a Linux system: the saver and its
# inspection tools, the saver again where xscreensaver looks for its hacks, the
# hack's settings description, a menu entry with its icon for the configuration
# dialog, the manual pages, and the README, copyright and changelog. Tests,
# benchmarks and the asset generators stay in the build tree; the audio library
# travels inside the saver (resource 471).
include(GNUInstallDirs)

install(TARGETS velmora3d velmora3d-media velmora3d-xfile velmora3d-sim
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (`cmake --install --strip`, and the package) also drops the
# compiler's notes, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program velmora3d velmora3d-media velmora3d-xfile velmora3d-sim)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# xscreensaver runs hacks from its own folder; a relative link keeps one copy of the
# program and survives a moved prefix (and the package's staging folder).
file(RELATIVE_PATH velmora_hack_target
     /prefix/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver /prefix/${CMAKE_INSTALL_BINDIR}/velmora3d)
set(velmora_hack_link ${PROJECT_BINARY_DIR}/desktop/velmora3d)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/desktop)
file(CREATE_LINK ${velmora_hack_target} ${velmora_hack_link} SYMBOLIC)
install(FILES ${velmora_hack_link} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)

install(FILES desktop/velmora3d.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES desktop/velmora3d.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16x16 32x32 48x48)
  install(FILES ${VELMORA_MEDIA_OUTPUT}/icons/${size}/velmora3d.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

# Manual pages and the changelog are installed compressed, as Debian keeps them; gzip -n
# leaves out the name and time, so every build makes the same bytes.
set(velmora_docs_dir ${PROJECT_BINARY_DIR}/docs)
set(velmora_compressed_docs)
foreach(page velmora3d.6 velmora3d-media.1 velmora3d-xfile.1 velmora3d-sim.1 changelog)
  if(page STREQUAL changelog)
    set(source ${PROJECT_SOURCE_DIR}/packaging/changelog)
  else()
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page})
  endif()
  add_custom_command(OUTPUT ${velmora_docs_dir}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${velmora_docs_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${velmora_docs_dir}/${page}
    COMMAND gzip -9 -n -f ${velmora_docs_dir}/${page}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND velmora_compressed_docs ${velmora_docs_dir}/${page}.gz)
endforeach()
add_custom_target(velmora_compressed_docs ALL DEPENDS ${velmora_compressed_docs})
install(FILES ${velmora_docs_dir}/velmora3d.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${velmora_docs_dir}/velmora3d-media.1.gz ${velmora_docs_dir}/velmora3d-xfile.1.gz
              ${velmora_docs_dir}/velmora3d-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The README keeps its pictures at the same relative place, so its links still work;
# the dialog's Visit... button opens it there.
install(FILES README.md packaging/copyright ${velmora_docs_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The one lintian report the package keeps on purpose.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velmora3d)
