package com.nightjar.game;

import org.libsdl.app.SDLActivity;

// SDL2's activity runs the game's main (as SDL_main, from libmain.so) on its
// own thread and turns the phone's lifecycle into SDL events.
public class NightjarActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_mixer", "SDL2_ttf", "main"};
    }
}
