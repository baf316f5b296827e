// ludo-icon: writes the client's desktop icon (a die in the game's art) as a square PNG.
//
//     ludo-icon FILE [SIZE]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/art/Generators.h"
#include "platform/engine/art/PixelImage.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ludo-icon FILE [SIZE]\n");
        return 2;
    }
    const int size = argc == 3 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "ludo-icon: SIZE must be between 16 and 1024\n");
        return 2;
    }
    std::string error;
    if (!engine::SavePng(engine::art::MakeDice(5, size), argv[1], &error)) {
        std::fprintf(stderr, "ludo-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
