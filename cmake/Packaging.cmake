# Two Debian packages from one build (`make package`, or `cpack` in the build folder):
#   ludo         the client, its default settings, fonts, .desktop file and icon;
#   ludo-server  the server, its default settings and a systemd unit that runs it as the system
#                user ludo-server with its data in /var/lib/ludo-server (made by the maintainer
#                scripts in packaging/debian/ludo-server).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ludo)
set(CPACK_PACKAGE_VENDOR "Ludo")
set(CPACK_PACKAGE_CONTACT "Ludo maintainers <support@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL client)
if(TARGET ludo-server)
    list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries' packages, found by dpkg-shlibdeps from the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME ludo)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION games)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "Ludo game client\n The Ludo game client: online tables, tournaments and games on one device.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "fontconfig")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME ludo-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Ludo game server\n The reference game server of the Ludo client, with its data in SQLite.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/ludo-server/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/ludo-server/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/ludo-server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
