/*
 * Keeps a table of named pictures and makes each one the first time Get asks for it. Registering
 * stores either a generator or a finished image under a fresh serial number. Get copies the
 * generator out, runs it without the lock, then locks again and stores the result only if the
 * serial still matches. One mutex guards the table and the serial counter.
 */
#include "platform/engine/art/Sprites.h"

#include "platform/engine/Log.h"
#include "platform/engine/art/ArtKit.h"

namespace engine {

Sprites& Sprites::Instance() {
    // Allocated once and never deleted, so the registry stays usable while other statics are
    // destroyed. The art kit receives the pointer directly, because calling Instance() here would
    // re-enter this initialisation.
    static Sprites* instance = [] {
        auto* s = new Sprites();
        art::RegisterArtKit(*s);
        return s;
    }();
    return *instance;
}

void Sprites::Register(std::string name, Generator generator, SpriteBorder border) {
    std::lock_guard lock(mutex_);
    // Replacing the whole entry also clears `failed`, so a name that could not be made gets
    // another try.
    entries_[std::move(name)] = Entry{std::move(generator), nullptr, false, ++serial_, border};
}

void Sprites::RegisterFile(std::string name, std::string path, SpriteBorder border) {
    Register(
        std::move(name),
        [path = std::move(path)] {
            PixelImage image;
            std::string error;
            // An image that comes back empty makes Get mark the entry failed, so the file is not
            // read again on every lookup.
            if (!LoadImageFile(path, &image, &error)) Log::Warning("sprite file " + path + ": " + error);
            return image;
        },
        border);
}

void Sprites::RegisterImage(std::string name, PixelImage image, SpriteBorder border) {
    std::lock_guard lock(mutex_);
    auto shared = std::make_shared<const PixelImage>(std::move(image));
    entries_[std::move(name)] = Entry{nullptr, std::move(shared), false, ++serial_, border};
}

void Sprites::Unregister(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(name); it != entries_.end()) entries_.erase(it);
}

bool Sprites::Has(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return entries_.find(name) != entries_.end();
}

SpriteBorder Sprites::Border(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    return it == entries_.end() ? SpriteBorder{} : it->second.border;
}

std::shared_ptr<const PixelImage> Sprites::Get(std::string_view name) {
    Generator generator;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(name);
        if (it == entries_.end() || it->second.failed) return nullptr;
        if (it->second.image) return it->second.image;
        generator = it->second.generator;
        serial = it->second.serial;
    }
    // Generated outside the lock so that a generator may itself look up other sprites.
    PixelImage made = generator ? generator() : PixelImage{};
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    // The name may have been unregistered while the generator ran.
    if (it == entries_.end()) return nullptr;
    // Made meanwhile by another caller, or registered anew while this one was being made.
    if (it->second.image || it->second.serial != serial) return it->second.image;
    if (made.empty()) {
        it->second.failed = true;
        Log::Warning("sprite \"" + std::string(name) + "\" could not be made");
        return nullptr;
    }
    // Done before the image is shared, since it is const from then on.
    BleedEdges(made);
    it->second.image = std::make_shared<const PixelImage>(std::move(made));
    return it->second.image;
}

std::vector<std::string> Sprites::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

}  // namespace engine
