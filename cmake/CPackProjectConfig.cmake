# Read by cpack before it packs: the files in the .deb carry the time of the
# changelog's latest entry, as dpkg-buildpackage does, so each build of one
# tree gives the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND dpkg-parsechangelog --file ${CPACK_TARVIK_CHANGELOG} --show-field Timestamp
                    OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} ${timestamp})
endif()
