# Writes the MSI's source from resources/tarvik.wxs.in and the staged folder,
# then builds the MSI with wixl. Each file gets a component of its own whose
# GUID is derived from its path, so it stays the same from build to build.
# Usage: cmake -DSTAGE=dir -DMSI=file -DTEMPLATE=file -DICON=file -DVERSION=x.y.z -DVENDOR=name -P MakeMsi.cmake
set(namespace 8a3f2b6c-4d1e-4f7a-9b2c-5e6d7f8a9b0c)
# The same for every version and build: it tells Windows Installer which
# installed products this MSI replaces.
set(UPGRADE_CODE 6f0d4c1e-3b57-4a7e-9d1b-2f64a3c8b901)

function(add_folder relative indent)
    set(here "${STAGE}")
    if(relative)
        string(APPEND here "/${relative}")
    endif()
    file(GLOB entries RELATIVE "${here}" "${here}/*")
    list(SORT entries)
    foreach(entry IN LISTS entries)
        if(relative)
            set(path "${relative}/${entry}")
        else()
            set(path "${entry}")
        endif()
        string(MAKE_C_IDENTIFIER "${path}" id)
        if(IS_DIRECTORY "${STAGE}/${path}")
            string(APPEND directories "${indent}<Directory Id=\"d_${id}\" Name=\"${entry}\">\n")
            add_folder("${path}" "${indent}  ")
            string(APPEND directories "${indent}</Directory>\n")
        else()
            string(UUID guid NAMESPACE ${namespace} NAME "${path}" TYPE SHA1)
            string(APPEND directories "${indent}<Component Id=\"c_${id}\" Guid=\"${guid}\" Win64=\"yes\">"
                "<File Id=\"f_${id}\" Name=\"${entry}\" Source=\"${path}\" KeyPath=\"yes\"/></Component>\n")
            string(APPEND component_refs "      <ComponentRef Id=\"c_${id}\"/>\n")
        endif()
    endforeach()
    set(directories "${directories}" PARENT_SCOPE)
    set(component_refs "${component_refs}" PARENT_SCOPE)
endfunction()

set(directories "")
set(component_refs "")
add_folder("" "          ")
string(STRIP "${directories}" DIRECTORIES)
string(STRIP "${component_refs}" COMPONENT_REFS)
string(PREPEND DIRECTORIES "          ")
string(PREPEND COMPONENT_REFS "      ")
get_filename_component(wxs "${MSI}" NAME_WLE)
get_filename_component(out "${MSI}" DIRECTORY)
set(wxs "${out}/${wxs}.wxs")
# wixl reads sources relative to its working folder only: the staged one.
file(RELATIVE_PATH ICON "${STAGE}" "${ICON}")
# The upgrade table's bound: Windows Installer compares the first three fields.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" matched "${VERSION}")
if(NOT matched)
    message(FATAL_ERROR "The MSI's version ${VERSION} is not major.minor.build")
endif()
math(EXPR next_build "${CMAKE_MATCH_3} + 1")
set(NEXT_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${next_build}")
configure_file("${TEMPLATE}" "${wxs}" @ONLY)
find_program(WIXL wixl)
if(NOT WIXL)
    message(FATAL_ERROR "wixl is missing: install the Debian package wixl")
endif()
execute_process(COMMAND "${WIXL}" --arch x64 -o "${MSI}" "${wxs}" WORKING_DIRECTORY "${STAGE}"
                COMMAND_ERROR_IS_FATAL ANY)
