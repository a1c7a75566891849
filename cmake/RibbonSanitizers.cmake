# RIBBON_SANITIZE builds everything under AddressSanitizer and UndefinedBehaviorSanitizer.
option(RIBBON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(RIBBON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
