# What the programs' build installs, and the packages CPack makes of it: a
# .tar.gz and a .deb, or on Windows a .zip.
include(GNUInstallDirs)

install(TARGETS huespin huespin-preview huespin-convert huespin-disk
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/huespin.1 man/huespin-preview.1 man/huespin-convert.1 man/huespin-disk.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(HUESPIN_WINDOWS95_EXE)
    install(PROGRAMS ${HUESPIN_WINDOWS95_EXE} DESTINATION ${CMAKE_INSTALL_BINDIR}/win9x)
endif()
if(NOT CMAKE_CROSSCOMPILING)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LOGO.SYS DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

set(CPACK_PACKAGE_VENDOR "The huespin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[huespin enables the colour animation of a Windows 95 startup picture
(LOGO.SYS) by writing the first animated palette index into one byte of
its header. It changes that byte alone and makes no backup.
huespin-preview checks that a picture is one Windows 95 will show and
renders its colour animation as an animated GIF. huespin-convert makes a
startup picture from any PNG, JPEG, GIF or BMP picture, with an animated
band or layer. huespin-disk puts, gets and patches the startup and
shutdown pictures inside a virtual machine's raw disk image.
Licensed under the ISC licence.]])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The huespin developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Dependencies come from what the binaries link: none when they are static.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
