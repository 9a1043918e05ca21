# Read by cpack before it packs: the files in the .deb carry the tree's time
# (TARVIK_SOURCE_DATE_EPOCH in CMakeLists.txt), as dpkg-buildpackage gives
# them the changelog's, so each build of one tree gives the same bytes.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TARVIK_SOURCE_DATE_EPOCH})
