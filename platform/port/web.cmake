# The browser build's side of CMakeLists.txt, used when the compiler targets
# WebAssembly. SDL2 and its libraries come from scripts/web-deps (through
# CMAKE_PREFIX_PATH); nlohmann-json, glm, stb and tinygltf are header-only and come from
# the host's Debian packages, each through a folder holding only that library
# so the host's other headers stay out of reach.
# The libraries are static here; the game links them by their usual names.
find_package(SDL2_ttf REQUIRED CONFIG)
foreach(lib SDL2 SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}/stb")
file(CREATE_LINK /usr/include/nlohmann "${host_headers}/nlohmann" SYMBOLIC)
file(CREATE_LINK /usr/include/glm "${host_headers}/glm" SYMBOLIC)
foreach(h stb_image.h stb_image_write.h stb_vorbis.h)
  file(CREATE_LINK /usr/include/stb/${h} "${host_headers}/stb/${h}" SYMBOLIC)
endforeach()
file(MAKE_DIRECTORY "${host_headers}/tinygltf")
file(CREATE_LINK /usr/include/tiny_gltf.h "${host_headers}/tinygltf/tiny_gltf.h" SYMBOLIC)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${host_headers}")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${host_headers}")
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB INTERFACE "${host_headers}/stb")
add_library(tinygltf::headers INTERFACE IMPORTED)
target_include_directories(tinygltf::headers INTERFACE "${host_headers}/tinygltf")
add_library(Threads::Threads INTERFACE IMPORTED)  # no threads in the page

# The content is packed into the page's file system at /content.
set(NIGHTJAR_CONTENT_DIR "/content")

# A phone downloads the page before it plays: the game's code is built for
# size, not speed (-Os in place of -O3, and link-time optimisation across the
# rooms, which drops what nothing calls). The frame's time is the software
# renderer's, not the game's code.
string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(REPLACE "-O3" "-Os" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
add_compile_options(-flto)
add_link_options(-flto -Os)

# Exceptions carry the scene loader's errors; every object file needs them.
# The compiler warns that its draft coroutines (port/coroutine.h) will change.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
# The saved data lives in IndexedDB (web/saves.js, port/saved_data.h).
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -lidbfs.js
                 -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
set(NIGHTJAR_WEB_SHELL "${CMAKE_CURRENT_LIST_DIR}/web/shell.html")
set(NIGHTJAR_WEB_PRE_JS "${CMAKE_CURRENT_LIST_DIR}/web/saves.js")

# The page's main program: index.html, index.js, index.wasm and index.data
# (scripts/web-build names them by their contents and adds the offline files).
function(nightjar_web_page target)
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  list(JOIN content ";" content)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    LINK_DEPENDS "${NIGHTJAR_WEB_SHELL};${NIGHTJAR_WEB_PRE_JS};${content}")
  target_link_options(${target} PRIVATE "--shell-file=${NIGHTJAR_WEB_SHELL}" "--pre-js=${NIGHTJAR_WEB_PRE_JS}"
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content")
endfunction()
