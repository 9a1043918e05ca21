# The Windows edition: resources of tarvik.exe, the folder users get (the
# program, the Qt and MinGW libraries it loads, their licences), and the
# targets that pack that folder as a zip and as an MSI.

set(TARVIK_PRODUCT_NAME "ТАРВИК")
# The product's name where Windows Installer shows it (Add/Remove Programs,
# the Start menu, the folder in Program Files): Latin, as wixl empties
# Cyrillic names.
set(TARVIK_LATIN_NAME TARVIK)
# The manifest's assembly name: Latin too, company and product.
set(TARVIK_ASSEMBLY_NAME Tarvik.Drill)
# The file's description is the window's title, as the window's layout has it.
file(STRINGS ${PROJECT_SOURCE_DIR}/ui/TControlSpec.h title_line ENCODING UTF-8 REGEX "^constexpr const char\\* WindowTitle = \"")
string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" TARVIK_DESCRIPTION "${title_line}")
if(NOT TARVIK_DESCRIPTION)
    message(FATAL_ERROR "No WindowTitle in ui/TControlSpec.h for the executable's description")
endif()
set(TARVIK_VERSION_QUAD ${PROJECT_VERSION}.0)
string(REPLACE "." "," TARVIK_VERSION_COMMAS ${TARVIK_VERSION_QUAD})

# MinGW's CMake embeds no .manifest source, so the resource script carries
# the manifest, together with the icon and the version.
set(TARVIK_MANIFEST ${CMAKE_BINARY_DIR}/tarvik.manifest)
set(TARVIK_ICON ${PROJECT_SOURCE_DIR}/resources/tarvik.ico)
configure_file(resources/tarvik.manifest ${TARVIK_MANIFEST} @ONLY)
configure_file(resources/tarvik.rc.in ${CMAKE_BINARY_DIR}/tarvik.rc @ONLY)
target_sources(tarvik PRIVATE ${CMAKE_BINARY_DIR}/tarvik.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/tarvik.rc PROPERTIES OBJECT_DEPENDS "${TARVIK_MANIFEST};${TARVIK_ICON}")
# A window program: no console comes up beside it.
set_target_properties(tarvik PROPERTIES WIN32_EXECUTABLE ON)

# The folder beside tarvik.exe: what windeployqt would pick for this program,
# written out because Debian's host windeployqt cannot read a cross build.
set(TARVIK_QT_LIBRARIES Qt6::Core Qt6::Gui Qt6::Widgets)
set(TARVIK_QT_PLUGINS
    platforms Qt6::QWindowsIntegrationPlugin
    imageformats Qt6::QGifPlugin
    styles Qt6::QWindowsVistaStylePlugin)
set(TARVIK_MINGW_RUNTIME libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
# The folder is staged afresh for each package; a line per file there is noise.
set(CMAKE_INSTALL_MESSAGE NEVER)

install(TARGETS tarvik RUNTIME DESTINATION .)
foreach(library IN LISTS TARVIK_QT_LIBRARIES)
    install(FILES $<TARGET_FILE:${library}> DESTINATION .)
endforeach()
while(TARVIK_QT_PLUGINS)
    list(POP_FRONT TARVIK_QT_PLUGINS folder plugin)
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${folder})
endwhile()
foreach(dll IN LISTS TARVIK_MINGW_RUNTIME)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW run-time library ${dll} is missing: install g++-mingw-w64-x86-64-posix")
    endif()
    file(REAL_PATH "${path}" path)
    list(APPEND TARVIK_MINGW_RUNTIME_FILES "${path}")
endforeach()
install(FILES ${TARVIK_MINGW_RUNTIME_FILES} DESTINATION .)

# The libraries' licences beside them: Qt's LGPL from its source, and the
# GCC run-time (with its library exception) and mingw-w64 terms from Debian.
get_filename_component(TARVIK_QT_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME TARVIK.txt)
install(FILES ${TARVIK_QT_PREFIX}/licenses/LGPL-3.0-only.txt ${TARVIK_QT_PREFIX}/licenses/GPL-3.0-only.txt
        DESTINATION licenses/Qt)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION licenses/MinGW RENAME gcc-runtime.txt)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION licenses/MinGW RENAME mingw-w64.txt)

# `cmake --install --strip` strips the libraries too: Debian ships the
# MinGW run-time with its debug symbols (libstdc++ alone is 24 MB so).
install(CODE "set(TARVIK_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE libraries "${CMAKE_INSTALL_PREFIX}/*.dll")
        execute_process(COMMAND "${TARVIK_STRIP}" --strip-unneeded ${libraries} COMMAND_ERROR_IS_FATAL ANY)
    endif()
]])

# The portable folder and its zip, then the MSI made from the same folder.
set(TARVIK_PACKAGE_NAME tarvik-${PROJECT_VERSION}-win64)
set(TARVIK_WINDOWS_STAGE ${CMAKE_BINARY_DIR}/stage/${TARVIK_PACKAGE_NAME})
set(TARVIK_ZIP ${CMAKE_BINARY_DIR}/${TARVIK_PACKAGE_NAME}.zip)
set(TARVIK_MSI ${CMAKE_BINARY_DIR}/${TARVIK_PACKAGE_NAME}.msi)
# How cmake/MakeMsi.cmake packs the staged folder; it is then given the MSI's
# file and version (the tests pack a rebuild and the next version too).
set(TARVIK_MAKE_MSI ${CMAKE_COMMAND} -DSTAGE=${TARVIK_WINDOWS_STAGE}
    -DTEMPLATE=${PROJECT_SOURCE_DIR}/resources/tarvik.wxs.in -DICON=${TARVIK_ICON}
    -DVENDOR=${TARVIK_VENDOR} -DNAME=${TARVIK_LATIN_NAME} -DEPOCH=${TARVIK_SOURCE_DATE_EPOCH})
add_custom_target(windows-packages
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/stage
    # strip stamps each executable and library with SOURCE_DATE_EPOCH, where unset with the clock.
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TARVIK_SOURCE_DATE_EPOCH}
            ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${TARVIK_WINDOWS_STAGE} --strip
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${CMAKE_BINARY_DIR}/stage -DFOLDER=${TARVIK_PACKAGE_NAME} -DZIP=${TARVIK_ZIP}
            -DEPOCH=${TARVIK_SOURCE_DATE_EPOCH} -P ${PROJECT_SOURCE_DIR}/cmake/MakeZip.cmake
    COMMAND ${TARVIK_MAKE_MSI} -DMSI=${TARVIK_MSI} -DVERSION=${PROJECT_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/MakeMsi.cmake
    DEPENDS tarvik
    COMMENT "Packing ${TARVIK_PACKAGE_NAME}.zip and .msi"
    VERBATIM)
