# The .deb: the documents Debian asks of every package (the copyright, the
# changelog, the manual page), then CPack's settings.

set(TARVIK_MAINTAINER "${TARVIK_VENDOR} <developers@tarvik.org>"
    CACHE STRING "The .deb's maintainer and the changelog's signer, as \"Name <address>\"")

# Made for the release it is built on, whose libraries it depends on, and
# so named: tarvik_1.0.0-1~deb13_amd64.deb on Debian 13.
include(${CMAKE_CURRENT_LIST_DIR}/TarvikDebianRelease.cmake)
cmake_host_system_information(RESULT distribution QUERY DISTRIB_ID DISTRIB_VERSION_ID DISTRIB_VERSION_CODENAME)
list(GET distribution 0 distribution_id)
list(GET distribution 1 distribution_version)
list(GET distribution 2 distribution_codename)
tarvik_debian_release("${distribution_id}" "${distribution_version}" "${distribution_codename}"
    /usr/share/distro-info/debian.csv CPACK_DEBIAN_PACKAGE_RELEASE TARVIK_DEBIAN_DISTRIBUTION)
set(TARVIK_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

# gzip -n leaves out the name and the time, so each build gives the same bytes.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(documents ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/changelog.Debian.in ${documents}/changelog.Debian @ONLY)
configure_file(${packaging}/tarvik.1.in ${documents}/tarvik.1 @ONLY)
# The manual page in Russian, which man shows where the locale is Russian.
configure_file(${packaging}/tarvik.ru.1.in ${documents}/tarvik.ru.1 @ONLY)
foreach(document changelog.Debian tarvik.1 tarvik.ru.1)
    add_custom_command(OUTPUT ${documents}/${document}.gz
        COMMAND gzip -9n --force --keep ${documents}/${document}
        DEPENDS ${documents}/${document}
        VERBATIM)
endforeach()
add_custom_target(tarvik-documents ALL DEPENDS ${documents}/changelog.Debian.gz ${documents}/tarvik.1.gz
                                              ${documents}/tarvik.ru.1.gz)
install(FILES ${packaging}/copyright ${documents}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${documents}/tarvik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${documents}/tarvik.ru.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1 RENAME tarvik.1.gz)

# The .deb depends on the libraries the program links, found by dpkg-shlibdeps,
# and on the run-time packages of the project's package list (fonts).
file(STRINGS debian-packages.txt package_lines REGEX "^[a-z0-9.+-]+[ \t]+run")
set(run_packages "")
foreach(line IN LISTS package_lines)
    string(REGEX MATCH "^[a-z0-9.+-]+" package "${line}")
    list(APPEND run_packages ${package})
endforeach()
list(JOIN run_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VENDOR ${TARVIK_VENDOR})
set(CPACK_PACKAGE_CONTACT ${TARVIK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drill in multiplying decimal fractions for school pupils")
set(CPACK_PACKAGE_DESCRIPTION "Pupils click a multiplication of decimal fractions and then the card
with its product, on three boards of six exercises each, with counters
of exercises done and errors made. Russian texts.")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Only the default component: cpack then keeps to install_manifest_Unspecified.txt
# and leaves install_manifest.txt to the user's own install, for make uninstall.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_TARVIK_SOURCE_DATE_EPOCH ${TARVIK_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)
include(CPack)
