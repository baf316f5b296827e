#pragma once

namespace engine {
class GameObject;
}
class Panel;

namespace scenes {

// The lobby's language picker: a "languageButton" row on `page` (the More page) that opens
// "languagePanel" over `canvas`, with the drop-down of loaded languages ("languageDropDown"),
// "updateLanguagesButton" (fetches the web side's languages again, with progress and a warning
// when that fails; the current language stays) and "closeButton". Returns the panel.
Panel* BuildLanguagePanel(engine::GameObject* page, engine::GameObject* canvas);

}  // namespace scenes
