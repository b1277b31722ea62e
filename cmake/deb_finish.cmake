# Run by cpack after it has written the .deb (CPACK_POST_BUILD_SCRIPTS): what Debian's policy
# asks of a package and CPack does not do. The package is unpacked, finished and built again:
# - manual pages compressed (gzip -9n);
# - usr/share/doc/envelope/copyright (machine-readable) and changelog.Debian.gz;
# - lintian's override of the one tag that only an upload to Debian could answer;
# - no maintainer scripts: CPack adds postinst and postrm calling ldconfig for any shared
#   object below usr/lib, but the module is in a private folder that ldconfig never reads;
# - md5sums and Installed-Size for the files as they now are.
set(debian_dir "${CMAKE_CURRENT_LIST_DIR}/debian")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${error}")
  endif()
endfunction()

function(gzip_into source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/deb-finish")
  file(REMOVE_RECURSE "${tree}")
  run(dpkg-deb -R "${deb}" "${tree}")

  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")

  file(GLOB pages "${tree}/usr/share/man/man*/*")
  foreach(page IN LISTS pages)
    if(NOT page MATCHES "\\.gz$")
      gzip_into("${page}" "${page}.gz")
      file(REMOVE "${page}")
    endif()
  endforeach()

  set(doc "${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}")
  file(MAKE_DIRECTORY "${doc}")
  file(COPY_FILE "${debian_dir}/copyright" "${doc}/copyright")
  file(CHMOD "${doc}/copyright" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  gzip_into("${debian_dir}/changelog" "${doc}/changelog.Debian.gz")
  set(overrides "${tree}/usr/share/lintian/overrides")
  file(MAKE_DIRECTORY "${overrides}")
  file(COPY_FILE "${debian_dir}/lintian-overrides" "${overrides}/${CPACK_PACKAGE_NAME}")
  file(CHMOD "${overrides}/${CPACK_PACKAGE_NAME}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  # md5sums of every file, and Installed-Size as dpkg-gencontrol counts it: KiB per file,
  # rounded up, and one per directory.
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  list(SORT files)
  set(md5sums "")
  set(kib 0)
  foreach(path IN LISTS files)
    if(path MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_DIRECTORY "${tree}/${path}")
      math(EXPR kib "${kib} + 1")
      continue()
    endif()
    file(MD5 "${tree}/${path}" sum)
    string(APPEND md5sums "${sum}  ${path}\n")
    file(SIZE "${tree}/${path}" size)
    math(EXPR kib "${kib} + (${size} + 1023) / 1024")
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")

  file(REMOVE "${deb}")
  run(dpkg-deb --root-owner-group -Zxz -b "${tree}" "${deb}")
  file(REMOVE_RECURSE "${tree}")
endforeach()
