# `cpack -G DEB`: a Debian package of what cmake/Install.cmake installs. It installs
# under the build's own prefix, because the program knows where its README lies;
# configure with -DCMAKE_INSTALL_PREFIX=/usr for a package that xscreensaver finds.
set(CPACK_PACKAGE_NAME velmora3d)
set(CPACK_PACKAGE_VENDOR "Velmora 3D Screensaver project")
set(CPACK_PACKAGE_CONTACT "Velmora 3D Screensaver maintainers <maintainers@velmora3d.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D screen saver flying a camera through a torch-lit treasure room")
set(CPACK_PACKAGE_DESCRIPTION
    "A real-time 3D screen saver: a camera flies through a treasure room with particle flames, smoke,\n\
light shafts, waving banners, flickering light maps and glowing gold. It runs as an xscreensaver\n\
hack (velmora3d -root) and carries its room, textures and music inside the program.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora3d)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps. OpenGL is named by
# hand: SDL loads it at run time, so no program links it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")

include(CPack)
