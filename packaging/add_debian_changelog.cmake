# Run by CPack once the installation is staged: adds the Debian changelog,
# which only the package carries, beside the copyright file.
set(doc_dir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_COMPETITION_HIERARCHIES_DOC_DIR}")
if(NOT IS_DIRECTORY "${doc_dir}")
  message(FATAL_ERROR "the staged installation has no documentation folder ${doc_dir}")
endif()
file(COPY "${CPACK_COMPETITION_HIERARCHIES_CHANGELOG}" DESTINATION "${doc_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
