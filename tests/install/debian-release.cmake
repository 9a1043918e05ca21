# The .deb's revision for each kind of Debian system, and how it sorts
# against the builds of the releases around it (as apt compares them).
# Usage: cmake -DSOURCE=DIR -DWORK=DIR -P debian-release.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/TarvikDebianRelease.cmake)
set(releases ${WORK}/debian.csv)
file(WRITE ${releases} "version,codename,series,created,release,eol\n"
    "13,Trixie,trixie,2023-06-10,2025-08-09,2028-08-09\n14,Forky,forky,2025-08-09\n,Sid,sid,1993-08-16\n")

set(failures 0)
# ID, VERSION_ID, VERSION_CODENAME; the revision and distribution; builds it
# must sort above (>) and below (<).
foreach(case IN ITEMS
        "debian|13|trixie|1~deb13|trixie|>1~deb12|<1~deb14"
        "debian||forky|1~deb14~testing|forky|>1~deb13|<1~deb14"
        "debian||sid|1~~sid|sid|<1~deb13"
        "debian||duke|1~~duke|duke|<1~deb13")
    string(REPLACE "|" ";" case "${case}")
    list(POP_FRONT case id version codename revision distribution)
    tarvik_debian_release("${id}" "${version}" "${codename}" ${releases} got_revision got_distribution)
    set(row "${id} ${version} ${codename}")
    if(NOT got_revision STREQUAL revision OR NOT got_distribution STREQUAL distribution)
        message("not ok - ${row}: ${got_revision} for ${got_distribution}, where ${revision} for ${distribution} is due")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    foreach(other IN LISTS case)
        string(SUBSTRING "${other}" 0 1 side)
        string(SUBSTRING "${other}" 1 -1 other)
        if(side STREQUAL ">")
            set(relation gt)
        else()
            set(relation lt)
        endif()
        execute_process(COMMAND dpkg --compare-versions 1.0.0-${got_revision} ${relation} 1.0.0-${other}
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message("not ok - ${row}: 1.0.0-${got_revision} does not sort ${side} 1.0.0-${other}")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
    message("ok - ${row}: 1.0.0-${got_revision} for ${got_distribution}")
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the .deb's revisions are wrong")
endif()
