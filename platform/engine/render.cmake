# Rendering (platform/engine/src/render): an OpenGL 3.3 core or OpenGL ES 3.0
# context through SDL2, whose functions the renderer looks up at run time with
# SDL_GL_GetProcAddress (so no GL library is linked and one build drives
# both), and SDL2_ttf for text. Include after nightjar_engine is defined.
find_package(SDL2_ttf REQUIRED CONFIG)
target_link_libraries(nightjar_engine PRIVATE SDL2_ttf::SDL2_ttf ${CMAKE_DL_LIBS})

# The phone port's build: OpenGL ES 3.0 unless the game is told otherwise (--gl).
option(NIGHTJAR_GLES "Default to OpenGL ES 3.0 instead of OpenGL 3.3 core" OFF)
if(NIGHTJAR_GLES)
  target_compile_definitions(nightjar_engine PRIVATE NIGHTJAR_GLES=1)
endif()
