// ludo-verify GAME.json: checks the dice of one finished game (the commitment, the server's seeds and
// every roll) and says whether they are fair. Exit status 0: verified; 1: a check failed; 2: the file
// could not be read.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/ludo/DiceProof.h"

namespace {

// A game's record is a few kilobytes; anything far larger is not one.
constexpr std::streamsize kMostBytes = 4 << 20;

int Usage() {
    std::fprintf(stderr,
                 "usage: ludo-verify GAME.json\n"
                 "Checks the dice of a finished game: the revealed seed against the commitment published\n"
                 "before the game, the seeds of the seats the server filled, and every roll.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Usage();
    const std::string arg = argv[1];
    if (arg == "-h" || arg == "--help") {
        Usage();
        return 0;
    }
    std::ifstream in(arg, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ludo-verify: cannot open %s\n", arg.c_str());
        return 2;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(kMostBytes) + 1);
    in.read(text.data(), kMostBytes + 1);
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (static_cast<std::streamsize>(text.size()) > kMostBytes) {
        std::fprintf(stderr, "ludo-verify: %s is larger than a game's record can be\n", arg.c_str());
        return 2;
    }
    std::string error;
    const auto proof = ludo::dice_proof::ProofFromJson(text, &error);
    if (!proof) {
        std::fprintf(stderr, "ludo-verify: %s: %s\n", arg.c_str(), error.c_str());
        return 2;
    }
    const auto verdict = ludo::dice_proof::Verify(*proof);
    const std::string game = proof->gameId.empty() ? arg : "game " + proof->gameId;
    if (verdict.ok) {
        std::printf("Dice verified: %s. %s\n", game.c_str(), verdict.message.c_str());
        return 0;
    }
    std::printf("NOT VERIFIED: %s. %s\n", game.c_str(), verdict.message.c_str());
    return 1;
}
