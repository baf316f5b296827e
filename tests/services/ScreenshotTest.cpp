/*
 * Checks where pictures are saved, how their files are named, and how a capture travels from the
 * data folder to the save folder. The folder and name tests need no engine, while the fixture
 * takes real captures in a temporary tree and counts the PNG files at both ends. The data path,
 * save location and environment variables belong to the whole process, so each test that changes
 * them also puts them back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/SavePictureButton.h"
#include "services/Screenshot.h"
#include "services/Toast.h"

namespace {

namespace fs = std::filesystem;

// The part named Android, in either case shown, and everything after it are cut off, and the
// game's folder is appended to what remains. When nothing stands before it, as in
// "Android/data/x", the result is relative and has no leading slash.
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

// Restores an environment variable at the end of a test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable, so a case can run as if it had never been set.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // No saved value means the variable did not exist before, so it is removed again.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The cases fix the order of choice: an Android data path wins even when both variables are set,
// then the pictures variable, then Pictures under the home folder, and last the data path itself.
TEST(ScreenshotFolderTest, ADesktopSavesInTheUsersPicturesFolderNeverAtTheRoot) {
    struct Case {
        const char* dataPath;
        const char* pictures;  // $XDG_PICTURES_DIR
        const char* home;      // $HOME
        std::string folder;
    };
    const std::string previous = engine::Application::persistentDataPath();
    for (const Case& c : {
             Case{"/home/asha/.local/share/ludo", nullptr, "/home/asha", "/home/asha/Pictures/Glimwarden"},
             Case{"/home/asha/.local/share/ludo", "/home/asha/Bilder", "/home/asha", "/home/asha/Bilder/Glimwarden"},
             Case{"/srv/ludo", nullptr, nullptr, "/srv/ludo/Glimwarden"},
             Case{"/storage/emulated/0/Android/data/x/files", "/ignored", "/ignored", "/storage/emulated/0/Glimwarden"},
         }) {
        // Both guards end with each pass of the loop, so one case's variables do not leak into the
        // next.
        ScopedEnv pictures("XDG_PICTURES_DIR", c.pictures);
        ScopedEnv home("HOME", c.home);
        engine::Application::SetPersistentDataPath(c.dataPath);
        EXPECT_EQ(Screenshot::saveLocation(), c.folder) << c.dataPath;
    }
    engine::Application::SetPersistentDataPath(previous);
}

TEST(ScreenshotFolderTest, FileNameCarriesTheLocalTime) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    // Months count from 0, so 2 is March.
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    // A negative value lets mktime work out whether summer time applies. As the time is built as
    // local time, the expected digits hold in any time zone.
    t.tm_isdst = -1;
    const auto base = std::chrono::system_clock::from_time_t(std::mktime(&t));
    // The milliseconds follow the seconds and are padded to two digits, not three: 4 becomes "04",
    // while 123 stays "123".
    EXPECT_EQ(Screenshot::FileNameAt(base + std::chrono::milliseconds(4)), "/Glimwarden_2024030507080904.png");
    EXPECT_EQ(Screenshot::FileNameAt(base + std::chrono::milliseconds(123)), "/Glimwarden_20240305070809123.png");
}

class ScreenshotTest : public ::testing::Test {
  protected:
    ScreenshotTest() : previous_(engine::Application::persistentDataPath()) {
        std::random_device rd;
        root_ = (fs::temp_directory_path() / ("ludo-shot-" + std::to_string(rd()))).string();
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
        // With an error code, a folder that does not exist yet counts as 0 and does not throw. The
        // save folder needs this, since the constructor creates only the data folder.
        std::error_code ec;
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
    // The name brings its own leading slash, so it can be joined straight onto a folder.
    ASSERT_EQ(process.fileName.front(), '/');
    engine.Step(1.0 / 60);
    const std::string saved = root_ + "/Pictures/Glimwarden" + process.fileName;
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_GT(fs::file_size(saved), 0u);
    // An empty data folder shows that the file was moved and not copied.
    EXPECT_EQ(Count(root_ + "/data"), 0);
}

TEST_F(ScreenshotTest, EnablingTakesOneSecondLater) {
    engine.CreateObject("Shot")->AddComponent<Screenshot>();
    // The capture is due 1 s after enabling: nothing at 0.9 s, one file at 1.1 s.
    engine.Advance(0.9);
    EXPECT_EQ(Count(root_ + "/Pictures/Glimwarden"), 0);
    engine.Advance(0.2);
    EXPECT_EQ(Count(root_ + "/Pictures/Glimwarden"), 1);
}

TEST_F(ScreenshotTest, TheSavePictureButtonSavesOneCaptureAndSaysSo) {
    engine.BeginBuild();
    engine::GameObject* toasts = engine.CreateObject("Toasts");
    engine::GameObject* toastTemplate = engine.CreateObject("Toast", toasts);
    auto* toastText = toastTemplate->AddComponent<engine::Text>();
    toastTemplate->SetActive(false);
    toasts->AddComponent<Toast>()->msgText = toastText;
    engine::GameObject* o = engine.CreateObject("savePictureButton");
    auto* button = o->AddComponent<engine::Button>();
    engine::GameObject* shot = engine.CreateObject("screenshot", o);
    // An enabled Screenshot takes a picture by itself after a second, so the object is switched
    // off before the component is added. The 2 s run below is long enough to show a capture that
    // started anyway.
    shot->SetActive(false);
    shot->AddComponent<Screenshot>();
    auto* saver = o->AddComponent<SavePictureButton>();
    saver->button = button;
    saver->screenshot = shot;
    engine.EndBuild();
    engine.Advance(2);
    EXPECT_EQ(Count(root_ + "/Pictures/Glimwarden"), 0);  // building it takes no picture

    button->onClick.Invoke();
    button->onClick.Invoke();  // a second tap while the first capture is on its way adds nothing
    // Long enough for the one-second delay and for the file to reach its folder.
    engine.Advance(1.2);
    EXPECT_EQ(Count(root_ + "/Pictures/Glimwarden"), 1);
    engine::GameObject* shown = engine.FindObject("Toast (1)", true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetComponent<engine::Text>()->text, "Picture saved");
    EXPECT_EQ(engine.FindObject("Toast (2)", true), nullptr);
}

}  // namespace
