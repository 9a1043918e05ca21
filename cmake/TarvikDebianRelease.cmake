# The .deb's Debian revision and its changelog's distribution, for the system
# it is built on (as os-release names it: ID, VERSION_ID, VERSION_CODENAME).
# A release's build is 1~debN, so that a later release's build of the same
# version sorts above it and apt moves to it on an upgrade. Testing has no
# VERSION_ID: its build takes the number its code name will be released as
# (from distro-info-data), with ~testing, which sorts below that release's own
# build. A code name distro-info-data does not know gives 1~~NAME, below
# every release's build.
# Usage: tarvik_debian_release(ID VERSION_ID CODENAME RELEASES_CSV REVISION_VAR DISTRIBUTION_VAR)
function(tarvik_debian_release id version codename releases revision_var distribution_var)
    if(id STREQUAL "debian" AND version MATCHES "^[0-9]+$")
        set(revision "1~deb${version}")
        set(distribution ${codename})
    elseif(id STREQUAL "debian" AND codename MATCHES "^[a-z]+$")
        set(number "")
        if(EXISTS ${releases})
            file(STRINGS ${releases} release REGEX "^[0-9]+,[^,]*,${codename},")
            string(REGEX MATCH "^[0-9]+" number "${release}")
        endif()
        if(number)
            set(revision "1~deb${number}~testing")
        else()
            set(revision "1~~${codename}")
        endif()
        set(distribution ${codename})
    else()
        set(revision 1)
        set(distribution unstable)
    endif()
    set(${revision_var} ${revision} PARENT_SCOPE)
    set(${distribution_var} ${distribution} PARENT_SCOPE)
endfunction()
