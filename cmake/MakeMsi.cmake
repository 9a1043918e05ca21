# Writes the MSI's source from resources/tarvik.wxs.in and the staged folder,
# then builds the MSI with wixl. Each file gets a component of its own whose
# GUID is derived from its path, so it stays the same from build to build.
# The same folder gives the same bytes: the product and package codes are
# derived from what the MSI holds (BUILD, if given, tells a build apart that
# holds the same), and its times are EPOCH's (SOURCE_DATE_EPOCH), where
# wixl would take the clock's and random codes.
# Usage: cmake -DSTAGE=dir -DMSI=file -DTEMPLATE=file -DICON=file -DVERSION=x.y.z -DVENDOR=name -DNAME=latin-name
#              -DEPOCH=seconds [-DBUILD=text] -P MakeMsi.cmake
foreach(variable IN ITEMS STAGE MSI TEMPLATE ICON VERSION VENDOR NAME EPOCH)
    if(NOT ${variable})
        message(FATAL_ERROR "MakeMsi.cmake needs -D${variable}=...")
    endif()
endforeach()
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

# What this MSI holds, for its codes: every file's path and content, the
# template and what is filled into it.
file(GLOB_RECURSE staged RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT staged)
set(contents "${VERSION} ${NAME} ${VENDOR} ${BUILD}")
foreach(file IN ITEMS "${TEMPLATE}" "${ICON}")
    file(SHA256 "${file}" digest)
    string(APPEND contents " ${digest}")
endforeach()
foreach(path IN LISTS staged)
    file(SHA256 "${STAGE}/${path}" digest)
    string(APPEND contents " ${path} ${digest}")
endforeach()
string(SHA256 contents "${contents}")
string(UUID PRODUCT_CODE NAMESPACE ${namespace} NAME "product ${contents}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${namespace} NAME "package ${contents}" TYPE SHA1 UPPER)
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
foreach(tool IN ITEMS wixl:wixl msibuild:msitools msiinfo:msitools faketime:faketime)
    string(REPLACE ":" ";" tool ${tool})
    list(GET tool 0 program)
    list(GET tool 1 package)
    find_program(${program}_path ${program})
    if(NOT ${program}_path)
        message(FATAL_ERROR "${program} is missing: install the Debian package ${package} (scripts/install-packages windows)")
    endif()
endforeach()
# The cabinet holds the files' times: the folder's are set to EPOCH first.
execute_process(COMMAND find . -exec touch --no-dereference --date=@${EPOCH} {} +
                WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
# faketime stops wixl's clock at EPOCH, for the summary's times; msibuild
# then puts the package code in place of wixl's random one, and writes the
# summary's subject, author and template back as wixl wrote them.
execute_process(COMMAND date --utc --date=@${EPOCH} "+%Y-%m-%d %H:%M:%S"
                OUTPUT_VARIABLE frozen OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{TZ} UTC)
execute_process(COMMAND "${faketime_path}" -f "${frozen}" "${wixl_path}" --arch x64 -o "${MSI}" "${wxs}"
                WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${msiinfo_path}" suminfo "${MSI}" OUTPUT_VARIABLE summary COMMAND_ERROR_IS_FATAL ANY)
foreach(field IN ITEMS Subject Author Template)
    string(REGEX MATCH "(^|\n)${field}: ([^\n]*)" matched "${summary}")
    set(${field} "${CMAKE_MATCH_2}")
endforeach()
execute_process(COMMAND "${faketime_path}" -f "${frozen}" "${msibuild_path}" "${MSI}"
                        -s "${Subject}" "${Author}" "${Template}" "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)
