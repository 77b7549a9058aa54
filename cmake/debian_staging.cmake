# Run by CPack after it installs into its staging folder. The .deb gets
# Debian's copyright file and compressed changelog beside the documents; the
# copyright file carries the licence, so LICENSE itself is left out there.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(docs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_MAPSHIFT_DOCDIR}")
  file(COPY ${CPACK_MAPSHIFT_DEBIAN_DIR}/copyright ${CPACK_MAPSHIFT_DEBIAN_DIR}/changelog.gz DESTINATION ${docs}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(REMOVE ${docs}/LICENSE)
endif()
