# The browser edition: the program as a page of its own files only, in web/ of
# the build tree and zipped as tarvik-VERSION-web.zip (the web-page target;
# make web builds it). The page is laid out from the window's one owner of its
# title and size, ui/TControlSpec.h, read here as the program reads it.
file(READ ${PROJECT_SOURCE_DIR}/ui/TControlSpec.h control_spec)
string(REGEX MATCH "WindowTitle = \"([^\"]+)\"" found "${control_spec}")
set(TARVIK_PAGE_TITLE "${CMAKE_MATCH_1}")
string(REGEX MATCH "ClientSize\\{([0-9]+), ([0-9]+)\\}" found "${control_spec}")
set(TARVIK_PAGE_WIDTH "${CMAKE_MATCH_1}")
set(TARVIK_PAGE_HEIGHT "${CMAKE_MATCH_2}")
if(NOT TARVIK_PAGE_TITLE OR NOT TARVIK_PAGE_HEIGHT)
    message(FATAL_ERROR "ui/TControlSpec.h has no WindowTitle = \"...\" or ClientSize{W, H} for the page")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/TControlSpec.h)

# A page reads no fonts of the machine: the Liberation faces that the window's
# fonts fall back to travel in the program's resources (main.cpp loads them).
set(web_font_dir /usr/share/fonts/truetype/liberation)
set(web_fonts "")
foreach(font IN ITEMS LiberationSans-Regular LiberationSans-Italic LiberationSerif-Italic)
    if(NOT EXISTS ${web_font_dir}/${font}.ttf)
        message(FATAL_ERROR "${web_font_dir}/${font}.ttf is missing: the web-build packages (fonts-liberation) bring it")
    endif()
    list(APPEND web_fonts ${web_font_dir}/${font}.ttf)
endforeach()
qt_add_resources(tarvik web_fonts PREFIX /fonts BASE ${web_font_dir} FILES ${web_fonts})

set(web_dir ${CMAKE_BINARY_DIR}/web)
set(web_sources
    ${PROJECT_SOURCE_DIR}/web/index.html.in ${PROJECT_SOURCE_DIR}/web/tarvik-page.js
    ${PROJECT_SOURCE_DIR}/web/service-worker.js.in ${PROJECT_SOURCE_DIR}/web/README.txt.in
    ${PROJECT_SOURCE_DIR}/web/licenses-README.txt.in
    ${PROJECT_SOURCE_DIR}/cmake/MakeWebPage.cmake)
set(web_zip ${CMAKE_BINARY_DIR}/tarvik-${PROJECT_VERSION}-web.zip)
add_custom_command(
    OUTPUT ${web_zip}
    COMMAND ${CMAKE_COMMAND}
        -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${CMAKE_BINARY_DIR} -DPROGRAM_DIR=$<TARGET_FILE_DIR:tarvik>
        -DOUT=${web_dir} -DZIP=${web_zip} -DVERSION=${PROJECT_VERSION}
        "-DTITLE=${TARVIK_PAGE_TITLE}" -DWIDTH=${TARVIK_PAGE_WIDTH} -DHEIGHT=${TARVIK_PAGE_HEIGHT}
        -DQT_PREFIX=${QT6_INSTALL_PREFIX} -DFONT_DIR=${web_font_dir}
        -P ${PROJECT_SOURCE_DIR}/cmake/MakeWebPage.cmake
    DEPENDS tarvik ${web_sources}
    COMMENT "the page in web/ and ${web_zip}"
    VERBATIM)
add_custom_target(web-page ALL DEPENDS ${web_zip})
