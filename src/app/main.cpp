#include "app/App.h"

#if defined(__ANDROID__)
// SDL's Java activity loads libmain.so and calls SDL_main; SDL_main.h names this main so.
#include <SDL_main.h>
#endif

int main(int argc, char** argv) { return app::RunApp(argc, argv); }
