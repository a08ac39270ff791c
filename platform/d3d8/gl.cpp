/*
 * Defines the shared table of GL function pointers and fills it through SDL, name by name, from
 * the macro lists in gl.h.
 */
#include "platform/d3d8/gl.h"

#include <SDL.h>

namespace platform::d3d8 {

GlFunctions gl;

// Loading continues after a miss, so missing keeps the first absent name. Optional entries stay
// null without failing the load.
bool GlFunctions::Load(const char** missing) {
  bool ok = true;
  auto load = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SDL_GL_GetProcAddress(name));
    if (!slot && ok) {
      ok = false;
      if (missing) *missing = name;
    }
  };
#define VELMORA_GL_LOAD11(name) load(name, #name);
#define VELMORA_GL_LOAD(type, name) load(name, #name);
  VELMORA_GL_CORE11(VELMORA_GL_LOAD11)
  VELMORA_GL_EXT(VELMORA_GL_LOAD)
#undef VELMORA_GL_LOAD11
#undef VELMORA_GL_LOAD
#define VELMORA_GL_LOAD_OPTIONAL(type, name) \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));
  VELMORA_GL_OPTIONAL(VELMORA_GL_LOAD_OPTIONAL)
#undef VELMORA_GL_LOAD_OPTIONAL
  return ok;
}

}  // namespace platform::d3d8
