/*
 * Helpers that let web tests step the engine in fixed frames and handle throwaway files. Both
 * stepping functions wait on the shared Web instance before each frame, giving real network
 * traffic a chance to arrive while game time advances by exactly 1/60 s.
 */
#include "WebTestSupport.h"

#include <fstream>
#include <random>
#include <sstream>

#include "platform/engine/art/PixelImage.h"
#include "platform/engine/web/Web.h"

namespace webtest {

bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine::Web::Instance().WaitForActivity(20);
        engine.Step(1.0 / 60);
    }
    // Checks once more, since the last frame may have fulfilled the condition.
    return done();
}

void StepFrames(engine::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) {
        engine::Web::Instance().WaitForActivity(2);
        engine.Step(1.0 / 60);
    }
}

std::string PngBytes(int width, int height, unsigned rgb) {
    engine::PixelImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = image.At(x, y);
            // Splits 0xRRGGBB into bytes: 0x3366cc gives 0x33, 0x66 and 0xcc.
            p[0] = (rgb >> 16) & 0xFF;
            p[1] = (rgb >> 8) & 0xFF;
            p[2] = rgb & 0xFF;
            p[3] = 0xFF;
        }
    TempFolder folder;
    const std::string path = folder.path() + "/p.png";
    std::string error;
    // A failed save gives an empty string, so callers see no bytes rather than an exception.
    if (!engine::SavePng(image, path, &error)) return {};
    return ReadFile(path);
}

TempFolder::TempFolder() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    do {
        path_ = (base / ("ludo-web-" + std::to_string(rd()))).string();
    } while (std::filesystem::exists(path_));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened yields an empty string, the same as an empty file.
    out << in.rdbuf();
    return out.str();
}

}  // namespace webtest
