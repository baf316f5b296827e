package com.ludo.game;

import org.libsdl.app.SDLActivity;

// The game's activity: SDL's activity, loading the native libraries the client is built into.
public class LudoActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "main"};
    }
}
