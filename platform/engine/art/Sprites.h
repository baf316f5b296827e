#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/art/PixelImage.h"

namespace engine {

// Insets of a picture, in its pixels, that keep their shape when the picture is stretched: the
// corners are drawn at one uniform scale and only the edges and the middle stretch (nine-slice).
struct SpriteBorder {
    int left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

// The sprite registry: picture names mapped to RGBA images. A picture is made on first use,
// by its generator or by loading its file, and kept until it is registered again. The shared
// instance knows the built-in art kit (see art/ArtKit.h); back ends look names up here.
class Sprites {
  public:
    using Generator = std::function<PixelImage()>;

    // An empty registry (tests); Instance() is the one the back ends draw from.
    Sprites() = default;
    static Sprites& Instance();

    // Registers (or replaces) a picture made by `generator` on first use. A border makes the
    // back ends draw it nine-sliced whenever it is drawn without `preserveAspect`.
    void Register(std::string name, Generator generator, SpriteBorder border = {});
    // Registers (or replaces) a picture loaded from a file on first use.
    void RegisterFile(std::string name, std::string path, SpriteBorder border = {});
    // Registers (or replaces) a ready picture, e.g. one downloaded and decoded.
    void RegisterImage(std::string name, PixelImage image, SpriteBorder border = {});
    void Unregister(std::string_view name);

    bool Has(std::string_view name) const;
    // The nine-slice border of a picture (empty for none or an unknown name).
    SpriteBorder Border(std::string_view name) const;
    // The picture, made now if needed; null for an unknown name or a picture that could not be
    // made (the reason is logged once). The pointer stays valid while the caller holds it; a
    // new registration under the same name yields a different pointer.
    std::shared_ptr<const PixelImage> Get(std::string_view name);
    // Every registered name, sorted.
    std::vector<std::string> Names() const;

  private:
    struct Entry {
        Generator generator;
        std::shared_ptr<const PixelImage> image;
        bool failed = false;
        std::uint64_t serial = 0;  // which registration made the entry
        SpriteBorder border;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
