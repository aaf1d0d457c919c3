# The browser build (emcmake; scripts/web): the same game and command line, compiled to
# WebAssembly. Under Node the program runs headless with the host's files in view.

# The scenes and assets are packed into starpath.data at /starpath, where the program looks.
target_compile_definitions(starpath_app PRIVATE STARPATH_DATA_DIR="/starpath")

# nlohmann's parser throws on bad scene text and the loader catches it.
set(STARPATH_WEB_FLAGS -fexceptions)
foreach(lib starpath_engine starpath_frame starpath_drag starpath_platform starpath_vehicles
            starpath_search starpath_motion starpath_game starpath_media starpath_app)
  target_compile_options(${lib} PRIVATE ${STARPATH_WEB_FLAGS})
endforeach()

add_executable(starpath app/main.cpp app/no_window.cpp)
target_compile_options(starpath PRIVATE ${STARPATH_WEB_FLAGS})
target_link_libraries(starpath PRIVATE starpath_app)
target_link_options(starpath PRIVATE
  ${STARPATH_WEB_FLAGS}
  -sENVIRONMENT=web,node
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -lnodefs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/starpath/scenes"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/starpath/assets")
set_property(TARGET starpath APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/pre.js)
