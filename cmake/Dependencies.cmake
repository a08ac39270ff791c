# Debian packages only (tools/install-deps.sh installs them).
find_package(Threads REQUIRED)

# stb is header-only in Debian (libstb-dev); the headers live in /usr/include/stb.
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(velmora_stb INTERFACE)
target_include_directories(velmora_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

if(WIN32)
  # The Windows build: the SDK's Win32 and Direct3D 8, mingw's zlib, and stb compiled in.
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  add_library(velmora_stb_impl STATIC ${PROJECT_SOURCE_DIR}/platform/stb/implementation.c)
  target_link_libraries(velmora_stb_impl PUBLIC velmora_stb)
  target_compile_options(velmora_stb_impl PRIVATE -w)
  add_library(stb ALIAS velmora_stb_impl)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis vorbisfile vorbisenc ogg)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)

if(VELMORA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMORA_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
