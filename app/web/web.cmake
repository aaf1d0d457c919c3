# The browser build (emcmake; scripts/web): the same game and command line, compiled to
# WebAssembly. On the page it plays in the canvas; under Node it runs headless with the
# host's files in view. BUILD/site/ is what a web host serves.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(SDL2_mixer REQUIRED)
# HarfBuzz names a threads library; the browser build has no threads (emscripten's libc
# stands in), so it is an empty one rather than -pthread, which would need shared memory.
if(NOT TARGET Threads::Threads)
  add_library(Threads::Threads INTERFACE IMPORTED)
endif()
find_package(SDL2_ttf REQUIRED)
find_package(PNG REQUIRED)  # FreeType's, for the colour emoji font
find_package(ZLIB REQUIRED)

# The scenes and assets are packed into starpath.data at /starpath, where the program looks.
target_compile_definitions(starpath_app PRIVATE STARPATH_DATA_DIR="/starpath")

# nlohmann's parser throws on bad scene text and the loader catches it. WebAssembly's own
# exceptions: with JavaScript's, every call that may throw goes out through JavaScript and
# the playthrough ran about 7 times slower than the desktop build.
set(STARPATH_WEB_FLAGS -fwasm-exceptions)
get_property(layers GLOBAL PROPERTY STARPATH_LAYERS)
foreach(lib ${layers})
  target_compile_options(${lib} PRIVATE ${STARPATH_WEB_FLAGS})
endforeach()

# The desktop's front end but its window, which the page's main loop takes the place of.
file(GLOB WEB_FRONT_SOURCES CONFIGURE_DEPENDS app/sdl/*.cpp)
list(FILTER WEB_FRONT_SOURCES EXCLUDE REGEX ".*/window\\.cpp$")
add_library(starpath_web_front OBJECT ${WEB_FRONT_SOURCES} app/web/linked.cpp)
target_compile_options(starpath_web_front PRIVATE ${STARPATH_WEB_FLAGS})
target_link_libraries(starpath_web_front PUBLIC starpath_app SDL2::SDL2-static
  SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static SDL2_ttf::SDL2_ttf-static
  PNG::PNG ZLIB::ZLIB)

set(STARPATH_WEB_LINK
  ${STARPATH_WEB_FLAGS}
  -sENVIRONMENT=web,node
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  # The page makes the drawing context while the files come in (app/web/site/page.js).
  -sGL_PREINITIALIZED_CONTEXT=1
  -lnodefs.js
  # SDL's audio and timers call these from emscripten's library, which leaves them out
  # unless asked (a file, as their names start with $).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/library-funcs.json
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js")

add_executable(starpath app/main.cpp app/web/window.cpp app/web/lasting_file.cpp)
target_compile_options(starpath PRIVATE ${STARPATH_WEB_FLAGS})
target_link_libraries(starpath PRIVATE starpath_web_front)
# The text faces, cut down to the game's texts as the desktop build cuts them, and the emoji
# font, cut to the pictures' emoji, go in the data too, under /starpath/fonts; on the page
# pre.js links the emoji font where the front end opens it on Debian (under Node the host's
# own is there).
starpath_cut_fonts(EMOJI /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
add_dependencies(starpath starpath_fonts)
target_compile_definitions(starpath_web_front PUBLIC STARPATH_FONT_DIR="/starpath/fonts")
# What the first frame does not need comes after it: each language's spoken lines are a file
# of their own (later/speech-CODE.data), fetched once that language is chosen. The language
# picker's sample of each stays in the data, with later.json, which names the rest.
file(GLOB_RECURSE SPEECH_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/lang/*/speech/*
     ${CMAKE_SOURCE_DIR}/assets/lang/*/language.json ${CMAKE_SOURCE_DIR}/assets/sounds/*.json)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/later/first/later.json
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/later-files ${CMAKE_SOURCE_DIR}/assets
          ${CMAKE_BINARY_DIR}/later
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/later-files ${SPEECH_FILES}
  COMMENT "Putting each language's spoken lines in a file of their own")
add_custom_target(starpath_later DEPENDS ${CMAKE_BINARY_DIR}/later/first/later.json)
add_dependencies(starpath starpath_later)
set(STARPATH_WEB_DATA
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/starpath/scenes"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/starpath/assets"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/lang/*/speech"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/later/first@/starpath/assets"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts@/starpath/fonts")
target_link_options(starpath PRIVATE ${STARPATH_WEB_LINK} ${STARPATH_WEB_DATA})
set_property(TARGET starpath APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/fonts/faces.json)
set_property(TARGET starpath APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/later/first/later.json)
set_property(TARGET starpath APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/pre.js)

# The site's icons are the desktop's, drawn by the same tool, run under Node.
add_executable(starpath_icon app/tools/icon.cpp)
target_compile_options(starpath_icon PRIVATE ${STARPATH_WEB_FLAGS})
target_link_libraries(starpath_icon PRIVATE starpath_web_front)
target_link_options(starpath_icon PRIVATE ${STARPATH_WEB_LINK})
set(WEB_ICON_SIZES 192 512)
set(WEB_ICON_FILES)
foreach(n ${WEB_ICON_SIZES})
  list(APPEND WEB_ICON_FILES ${CMAKE_BINARY_DIR}/icons/${n}.png)
endforeach()
add_custom_command(OUTPUT ${WEB_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND node ${CMAKE_SOURCE_DIR}/app/web/node-run.js $<TARGET_FILE:starpath_icon>
          --fonts ${CMAKE_BINARY_DIR}/fonts
          ${CMAKE_SOURCE_DIR}/assets app-icon ${CMAKE_BINARY_DIR}/icons ${WEB_ICON_SIZES}
  DEPENDS starpath_icon starpath_fonts ${CMAKE_SOURCE_DIR}/assets/pictures/app.json
  COMMENT "Drawing the site's icons")

# The site: our page, the program, its data, the icons, the manifest and the worker that
# keeps one version's files for offline play.
cmake_path(GET CMAKE_BINARY_DIR PARENT_PATH WEB_BUILD_DIR)
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/site/*)
add_custom_target(starpath_site ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/app/web/site
          -DGAME=${CMAKE_BINARY_DIR} -DSITE=${WEB_BUILD_DIR}/site
          -P ${CMAKE_SOURCE_DIR}/app/web/site.cmake
  DEPENDS starpath ${WEB_ICON_FILES} ${WEB_PAGE_FILES} ${CMAKE_SOURCE_DIR}/app/web/site.cmake
  COMMENT "Putting the site together"
  VERBATIM)
