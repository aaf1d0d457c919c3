# Puts the site together (cmake -P, from web.cmake): SOURCE is app/web/site, GAME the game's
# build folder, SITE the folder to fill. Every file of one version is named in the worker
# with that version, so the browser keeps them as one set and a new set replaces it whole.
set(files index.html page.js page.css starpath.js starpath.wasm starpath.data
          icon-192.png icon-512.png manifest.webmanifest)
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(f index.html page.js page.css manifest.webmanifest)
  file(COPY ${SOURCE}/${f} DESTINATION ${SITE})
endforeach()
foreach(f starpath.js starpath.wasm starpath.data)
  file(COPY ${GAME}/${f} DESTINATION ${SITE})
endforeach()
foreach(n 192 512)
  file(COPY_FILE ${GAME}/icons/${n}.png ${SITE}/icon-${n}.png)
endforeach()

set(all "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${f} ${h}\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)

# What the page checks the big files against before the game reads them.
set(json "{\"version\": \"${version}\", \"files\": {")
set(sep "")
foreach(f starpath.data starpath.wasm)
  file(SIZE ${SITE}/${f} size)
  file(SHA256 ${SITE}/${f} h)
  string(APPEND json "${sep}\"${f}\": {\"size\": ${size}, \"sha256\": \"${h}\"}")
  set(sep ", ")
endforeach()
file(WRITE ${SITE}/build.json "${json}}}\n")

set(list "")
foreach(f ${files} build.json)
  if(f STREQUAL "index.html")
    set(f "./")  # the address a visit opens
  endif()
  string(APPEND list "  '${f}',\n")
endforeach()
string(APPEND list "  'index.html',\n")
set(VERSION ${version})
set(FILES "${list}")
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
message(STATUS "site ${version} in ${SITE}")
