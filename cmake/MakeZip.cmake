# Packs the staged folder as the portable zip, the same bytes for the same
# folder: its files in sorted order (not as the file system lists them),
# each with EPOCH's time (SOURCE_DATE_EPOCH), not its build's, and none of
# the extra fields (owner, times of access and change) that differ from one
# build to the next.
# Usage: cmake -DSTAGE=parent-of-the-folder -DFOLDER=name -DZIP=file -DEPOCH=seconds -P MakeZip.cmake
foreach(variable IN ITEMS STAGE FOLDER ZIP EPOCH)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
        message(FATAL_ERROR "MakeZip.cmake needs -D${variable}=...")
    endif()
endforeach()
find_program(zip_path zip)
if(NOT zip_path)
    message(FATAL_ERROR "zip is missing: install the Debian package zip (scripts/install-packages windows)")
endif()
file(GLOB_RECURSE files RELATIVE "${STAGE}" "${STAGE}/${FOLDER}/*")
list(SORT files)
list(JOIN files "\n" listing)
set(list_file "${ZIP}.files")
file(WRITE "${list_file}" "${listing}\n")
execute_process(COMMAND find "${FOLDER}" -exec touch --no-dereference --date=@${EPOCH} {} +
                WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
# A zip's times are local ones: UTC, whatever the builder's zone.
set(ENV{TZ} UTC)
file(REMOVE "${ZIP}")
execute_process(COMMAND "${zip_path}" --quiet -X -D -9 "${ZIP}" -@ INPUT_FILE "${list_file}"
                WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${list_file}")
