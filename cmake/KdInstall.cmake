# cmake --install: kdscan and kdscan-sim in bin/, the platform library and the
# modules (the four drivers, HDRTRIM, kdscan's own kdscan-formats, kdscan-text and
# kdscan-serve) in lib/kdscan/ where kdscan looks for them, the manual pages
# and the bash completion in their standard places.
#
# The binaries are copied as built and their run path set afterwards
# (bin/ finds lib/kdscan/, a library its neighbours), since CMake's own
# rewrite of the build run path fails on the one this tree links with.
include(GNUInstallDirs)
set(KD_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/kdscan)
# Room in the built run path for the installed one (an ELF run path is
# rewritten in place); kdscan's is long enough already.
set_property(TARGET kdscan-sim APPEND PROPERTY BUILD_RPATH "\$ORIGIN/../${KD_MODULE_DIR}")

install(PROGRAMS $<TARGET_FILE:kdscan> $<TARGET_FILE:kdscan-sim> DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES $<TARGET_FILE:platform> $<TARGET_FILE:driver_kd7310> $<TARGET_FILE:driver_kd7320>
              $<TARGET_FILE:driver_kd5210> $<TARGET_FILE:driver_kd5220> $<TARGET_FILE:hdrtrim>
              $<TARGET_FILE:kdscan_formats> $<TARGET_FILE:kdscan_text> $<TARGET_FILE:kdscan_serve>
        DESTINATION ${KD_MODULE_DIR})
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  foreach(program kdscan kdscan-sim)
    file(RPATH_SET FILE \"\${root}/${CMAKE_INSTALL_BINDIR}/\${program}\" NEW_RPATH \"\\\$ORIGIN/../${KD_MODULE_DIR}\")
  endforeach()
  file(GLOB libraries \"\${root}/${KD_MODULE_DIR}/*.so\")
  foreach(library \${libraries})
    file(RPATH_SET FILE \"\${library}\" NEW_RPATH \"\\\$ORIGIN\")
  endforeach()
")

install(FILES ${CMAKE_SOURCE_DIR}/host/doc/kdscan.1 ${CMAKE_SOURCE_DIR}/host/doc/kdscan-sim.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/host/doc/kdscan.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kdscan)
