# What `cmake --install` and the package put on a Linux system: the saver and its
# inspection tools, the saver again where xscreensaver looks for its hacks, the
# hack's settings description, a menu entry for the configuration dialog and the
# README. Tests, benchmarks and the asset generators stay in the build tree; the
# audio library travels inside the saver (resource 471).
include(GNUInstallDirs)

install(TARGETS velmora3d velmora3d-media velmora3d-xfile velmora3d-sim
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
# The README keeps its pictures at the same relative place, so its links still work;
# the dialog's Visit... button opens it there.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
