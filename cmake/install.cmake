# make install and make package: the program, its man page, and its README and standard
# ENV.DAT under share/doc/envelope, with the batch example beside them, and envelope-merge with its page. The preview tool and its page
# come along when that target is part of the build.
include(GNUInstallDirs)
install(TARGETS envelope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds its module in ../lib/envelope from its own folder.
install(TARGETS envelope-spooling envelope-cups envelope-ipp LIBRARY DESTINATION lib/envelope)
# The picture of a job at "OK to Print Y/N", loaded only with ENVELOPE_PREVIEW set.
install(TARGETS envelope-picture LIBRARY DESTINATION lib/envelope)
install(FILES ${CMAKE_SOURCE_DIR}/doc/envelope.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The batch program, beside the program: it finds the same module from the same folder.
install(TARGETS envelope-merge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/envelope-merge.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/examples/ENV.DAT
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/addresses.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/examples/keys-from-addresses.sh DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The settings that fit each envelope paper, in CG Times and in Courier.
foreach(paper com10 monarch dl c5)
  install(FILES ${CMAKE_SOURCE_DIR}/examples/${paper}/ENV.DAT DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/${paper})
  install(FILES ${CMAKE_SOURCE_DIR}/examples/${paper}/courier/ENV.DAT
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/${paper}/courier)
endforeach()

# Run at the end of the top directory, so the target may be defined anywhere before that.
function(envelope_install_preview)
  if(TARGET envelope-preview)
    install(TARGETS envelope-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/doc/envelope-preview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL envelope_install_preview)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME envelope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prints addressed envelopes on an HP LaserJet (PCL)")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "envelope prints one addressed envelope at a time: it shows an 80 x 25 text
screen with a drawn envelope, reads the five lines of an address with a
DOS-style line editor and sends the printer an exact PCL job. The printer is a
device file, a network printer (AppSocket), a CUPS queue, a capture file or a
PDF file. envelope-preview draws a PCL job as PDF or PNG pages.")
set(CPACK_PACKAGE_CONTACT "envelope maintainers <envelope@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: the faces the pdf: and cups: printers draw Courier and CG Times with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35 | fonts-liberation")
set(CPACK_STRIP_FILES ON)
# Compressed manual pages, copyright, changelog, no ldconfig scripts: cmake/deb_finish.cmake.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_finish.cmake)
include(CPack)
