# What `cmake --install` puts where (GNU layout under CMAKE_INSTALL_PREFIX), in two components:
#   client: bin/ludo, share/ludo/ludo.toml (the default settings), share/ludo/fonts/ (the faces the
#           client draws with), the .desktop file and the icon;
#   server: bin/ludo-server, share/ludo-server/ludo-server.toml (the default settings) and the
#           systemd unit.
# The programs find these files from their own folder (../share/...), so an installation under
# any prefix works; the Debian packages (cmake/Packaging.cmake) install under /usr.
include(GNUInstallDirs)

option(LUDO_INSTALL_FONTS "Install the font files the client draws with beside its data" ON)

install(TARGETS ludo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
# The dice verifier goes with the client: players check their games with it.
install(TARGETS ludo-verify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(FILES config/ludo.toml DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo COMPONENT client)
install(FILES packaging/ludo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)

# The icon is drawn by the game's own art code at build time (not when cross-compiling: the tool
# could not run here).
if(NOT CMAKE_CROSSCOMPILING)
add_executable(ludo-icon tools/icon/IconMain.cpp)
target_link_libraries(ludo-icon PRIVATE ludo_engine)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/ludo.png COMMAND ludo-icon ${CMAKE_BINARY_DIR}/ludo.png 256
    DEPENDS ludo-icon COMMENT "Drawing the desktop icon")
add_custom_target(ludo_icon_png ALL DEPENDS ${CMAKE_BINARY_DIR}/ludo.png)
install(FILES ${CMAKE_BINARY_DIR}/ludo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
    COMPONENT client)
endif()

# The fonts: DejaVu Sans in its four faces and Lohit Devanagari for Hindi, copied from where the
# build machine has them (scripts/install-deps installs them).
if(LUDO_INSTALL_FONTS)
    set(ludo_font_dirs /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
        /usr/share/fonts/truetype/lohit-devanagari /usr/share/fonts/lohit-devanagari)
    foreach(face DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique Lohit-Devanagari)
        find_file(LUDO_FONT_${face} ${face}.ttf PATHS ${ludo_font_dirs} NO_DEFAULT_PATH)
        if(LUDO_FONT_${face})
            install(FILES ${LUDO_FONT_${face}} DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo/fonts COMPONENT client)
        elseif(face STREQUAL "DejaVuSans" OR face STREQUAL "Lohit-Devanagari")
            message(WARNING "${face}.ttf not found: the installed client falls back to the system's fonts")
        endif()
    endforeach()
endif()

if(TARGET ludo-server)
    install(TARGETS ludo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    install(FILES config/ludo-server.toml DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo-server COMPONENT server)
    # The unit belongs to the Debian package, which installs under /usr (cmake/Packaging.cmake).
    set(LUDO_SERVER_BIN /usr/${CMAKE_INSTALL_BINDIR}/ludo-server)
    configure_file(packaging/ludo-server.service ${CMAKE_BINARY_DIR}/ludo-server.service @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/ludo-server.service DESTINATION lib/systemd/system COMPONENT server)
endif()
