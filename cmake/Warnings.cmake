# Warnings are errors for all of the project's own code.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)

# GCC 12's object-size analysis misfires inside libstdc++'s string and vector code at
# -O3 (a Release build); keep those reports as warnings so such builds still succeed.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-error=restrict -Wno-error=stringop-overread -Wno-error=stringop-overflow)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELMORA_SANITIZE_THREAD)
  if(VELMORA_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer do not combine: choose one")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VELMORA_RUN_LOG)
  add_compile_definitions(VELMORA_RUN_LOG=1)
else()
  add_compile_definitions(VELMORA_RUN_LOG=0)
endif()
