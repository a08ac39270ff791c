# `cpack -G DEB`: a Debian package of what cmake/Install.cmake installs, under the
# build's own prefix, because the program knows where its README lies. The package
# preset (`cmake --workflow --preset package`) builds it for /usr, where xscreensaver
# finds it, with Debian's hardening flags.
set(CPACK_PACKAGE_NAME velmora3d)
set(CPACK_PACKAGE_VENDOR "Velmora 3D Screensaver project")
set(CPACK_PACKAGE_CONTACT "Velmora 3D Screensaver maintainers <maintainers@velmora3d.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D screen saver flying a camera through a torch-lit treasure room")
# Debian shows at most 80 columns of the extended description.
set(CPACK_PACKAGE_DESCRIPTION
    "A real-time 3D screen saver: a camera flies through a treasure room with\n\
particle flames, smoke, light shafts, waving banners, flickering light maps\n\
and glowing gold. It runs as an xscreensaver hack (velmora3d -root) and\n\
carries its room, textures and music inside the program.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora3d)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the installed programs link. It never sees the
# audio library carried inside the saver: what that links is named here by hand, unless
# the saver links it too (SDL2, the C and C++ run-time libraries so far), since a package
# named twice is refused; the package test holds the list against that library: it
# decodes Vorbis with libvorbisfile. OpenGL is named too: SDL loads it at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri, libvorbisfile3 (>= 1.1.2)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")

include(CPack)
