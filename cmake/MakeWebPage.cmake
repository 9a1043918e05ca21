# Makes the browser edition's folder and zip from the built program (run by
# cmake -P from the web-page target; cmake/TarvikWeb.cmake passes the
# variables): the page, the program, its compressed forms, the owl, the
# licences, a README and a service worker that keeps them all.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

configure_file(${SOURCE}/web/index.html.in ${OUT}/index.html @ONLY)
file(COPY ${SOURCE}/web/tarvik-page.js ${PROGRAM_DIR}/tarvik.js ${PROGRAM_DIR}/tarvik.wasm
     ${PROGRAM_DIR}/qtloader.js ${SOURCE}/resources/owl.svg DESTINATION ${OUT})

# The licences of all the page holds.
file(COPY ${SOURCE}/LICENSE DESTINATION ${OUT}/licenses)
file(RENAME ${OUT}/licenses/LICENSE ${OUT}/licenses/TARVIK.txt)
file(COPY ${QT_PREFIX}/licenses/ DESTINATION ${OUT}/licenses/Qt)
file(COPY /usr/share/doc/emscripten/copyright DESTINATION ${OUT}/licenses/emscripten)
file(COPY /usr/share/doc/fonts-liberation/copyright DESTINATION ${OUT}/licenses/fonts-liberation)

file(READ ${QT_PREFIX}/qt-source-version QT_SOURCE_VERSION)
string(STRIP "${QT_SOURCE_VERSION}" QT_SOURCE_VERSION)
string(REGEX REPLACE "\\+.*" "" QT_VERSION "${QT_SOURCE_VERSION}")
file(SIZE ${OUT}/tarvik.wasm wasm_bytes)
math(EXPR wasm_tenths "(${wasm_bytes} * 10 + 500000) / 1000000")
string(REGEX REPLACE "([0-9])$" ".\\1" WASM_SIZE "${wasm_tenths}")
set(WASM_SIZE "${WASM_SIZE} MB")
configure_file(${SOURCE}/web/README.txt.in ${OUT}/README.txt @ONLY)
configure_file(${SOURCE}/web/licenses-README.txt.in ${OUT}/licenses/README.txt @ONLY)

# The big files also precompressed, for a server that sends them so.
foreach(file tarvik.wasm tarvik.js qtloader.js)
    execute_process(COMMAND gzip -9 -n -k -f ${OUT}/${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
    execute_process(COMMAND brotli -q 11 -k -f ${OUT}/${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "brotli could not compress ${file} (the web-build packages bring brotli)")
    endif()
endforeach()

# The service worker keeps what the page loads, under a name that changes
# whenever any of it does.
set(kept index.html tarvik-page.js qtloader.js tarvik.js tarvik.wasm owl.svg)
set(hashes "")
set(PAGE_FILES "'./'")
foreach(file IN LISTS kept)
    file(SHA256 ${OUT}/${file} hash)
    string(APPEND hashes "${hash}")
    string(APPEND PAGE_FILES ", '${file}'")
endforeach()
string(SHA256 PAGE_HASH "${hashes}")
string(SUBSTRING ${PAGE_HASH} 0 16 PAGE_HASH)
configure_file(${SOURCE}/web/service-worker.js.in ${OUT}/service-worker.js @ONLY)

# The zip holds the folder under the zip's own name.
get_filename_component(zip_name ${ZIP} NAME_WE)
string(REGEX REPLACE "\\.zip$" "" zip_name "tarvik-${VERSION}-web")
set(stage ${BUILD}/web-zip)
file(REMOVE_RECURSE ${stage})
file(COPY ${OUT}/ DESTINATION ${stage}/${zip_name})
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${zip_name}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not write ${ZIP}")
endif()
file(REMOVE_RECURSE ${stage})
