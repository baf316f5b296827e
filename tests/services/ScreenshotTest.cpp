/*
 * These tests check how a screenshot gets its folder and name, and how the finished image travels
 * from the application's data folder to the save folder. The first two call the path helpers
 * directly, without an engine. The others use temporary folders and count the image files on each
 * side after stepping the engine, because the capture is completed by a frame and not by the call
 * that requests it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "services/Screenshot.h"

namespace {

namespace fs = std::filesystem;

// The path is cut before the part named "Android", in either letter case, and the save folder's
// name is appended: "/storage/emulated/0/Android/data/..." keeps "/storage/emulated/0". The last
// two cases have no such part: the absolute path keeps nothing in front of the new folder, and the
// single name "data" is kept.
TEST(ScreenshotFolderTest, KeepsThePartsBeforeAndroid) {
    struct Case {
        const char* dataPath;
        const char* folder;
    };
    for (const Case& c : {
             Case{"/storage/emulated/0/Android/data/com.game.ludo/files", "/storage/emulated/0/Glimwarden"},
             Case{"/sdcard/android/data/x", "/sdcard/Glimwarden"},
             Case{"Android/data/x", "Glimwarden"},
             Case{"/home/player/.local/share/ludo", "/Glimwarden"},
             Case{"data", "data/Glimwarden"},
         }) {
        EXPECT_EQ(Screenshot::SaveFolderFor(c.dataPath), c.folder) << c.dataPath;
    }
}

TEST(ScreenshotFolderTest, FileNameCarriesTheLocalTime) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    // Months count from 0, so 2 is March and appears as 03 in the name.
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    // A negative value lets mktime work out daylight saving for that date, so the hour comes back
    // as 7 in any local zone.
    t.tm_isdst = -1;
    const auto base = std::chrono::system_clock::from_time_t(std::mktime(&t));
    // Milliseconds are padded to two digits, not three: 4 becomes "04" while 123 stays "123".
    // Names can therefore differ in length.
    EXPECT_EQ(Screenshot::FileNameAt(base + std::chrono::milliseconds(4)), "/Glimwarden_2024030507080904.png");
    EXPECT_EQ(Screenshot::FileNameAt(base + std::chrono::milliseconds(123)), "/Glimwarden_20240305070809123.png");
}

class ScreenshotTest : public ::testing::Test {
  protected:
    ScreenshotTest() : previous_(engine::Application::persistentDataPath()) {
        std::random_device rd;
        root_ = (fs::temp_directory_path() / ("ludo-shot-" + std::to_string(rd()))).string();
        // Only the data folder is created here. The save folder doesn't exist yet, so taking a
        // screenshot has to create it.
        fs::create_directories(root_ + "/data");
        engine::Application::SetPersistentDataPath(root_ + "/data");
        Screenshot::SetSaveLocation(root_ + "/Pictures/Glimwarden");
        engine.SetScreenSize({72, 128});
    }
    ~ScreenshotTest() override {
        Screenshot::SetSaveLocation("");
        engine::Application::SetPersistentDataPath(previous_);
        fs::remove_all(root_);
    }
    int Count(const std::string& folder) const {
        int n = 0;
        std::error_code ec;
        // A folder that doesn't exist sets the error code instead of throwing, so it counts as
        // zero images. The delayed test relies on this before its first capture.
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it)
            if (it->path().extension() == ".png") ++n;
        return n;
    }
    engine::Engine engine;
    std::string root_;

  private:
    std::string previous_;
};

TEST_F(ScreenshotTest, CaptureIsMovedIntoTheSaveFolder) {
    const Screenshot::Process process = Screenshot::Take();
    // The file name carries its own leading slash, which is why it is joined to the folder below
    // without a separator.
    ASSERT_EQ(process.fileName.front(), '/');
    engine.Step(1.0 / 60);
    const std::string saved = root_ + "/Pictures/Glimwarden" + process.fileName;
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_GT(fs::file_size(saved), 0u);
    // The image must be moved and not copied, so none may stay behind in the data folder.
    EXPECT_EQ(Count(root_ + "/data"), 0);
}

// Nothing is saved at 0.9 s and exactly one image at 1.1 s, so the component waits about a second
// and doesn't take another straight away.
TEST_F(ScreenshotTest, EnablingTakesOneSecondLater) {
    engine.CreateObject("Shot")->AddComponent<Screenshot>();
    engine.Advance(0.9);
    EXPECT_EQ(Count(root_ + "/Pictures/Glimwarden"), 0);
    engine.Advance(0.2);
    EXPECT_EQ(Count(root_ + "/Pictures/Glimwarden"), 1);
}

}  // namespace
