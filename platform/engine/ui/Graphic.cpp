/*
 * Turns images and labels into draw commands appended to a DrawList. Both Draw methods let Place
 * set the geometry, fade the colour by the context's alpha and drop a command that would be
 * invisible. Labels fetch their string through one shared translator; a shared revision counter
 * marks their cached answers stale when that translator or its answers change.
 */
#include "platform/engine/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace engine {

void Graphic::Place(DrawCommand& cmd, const DrawContext& ctx) {
    // The centre of the local rectangle goes through the world transform; size follows the scale.
    const Vec2 centre = ctx.world.Apply(ctx.localRect.Center());
    const float w = ctx.localRect.w * ctx.world.ScaleX();
    const float h = ctx.localRect.h * ctx.world.ScaleY();
    // The box is given unrotated around the centre, with the angle sent separately: centre x 300
    // and w 200 give x = 200.
    cmd.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
    cmd.rotation = ctx.world.RotationDegrees();
}

void Image::Draw(DrawList& list, const DrawContext& ctx) const {
    DrawCommand cmd;
    cmd.kind = sprite.empty() ? DrawCommand::Kind::Shape : DrawCommand::Kind::Sprite;
    Place(cmd, ctx);
    cmd.color = color;
    cmd.color.a *= ctx.alpha;
    if (cmd.color.a <= 0.001f) return;
    cmd.shape = shape;
    cmd.cornerRadius = cornerRadius * ctx.world.ScaleX();
    cmd.thickness = thickness * ctx.world.ScaleX();
    cmd.filled = type == Type::Filled;
    cmd.fillMethod = fillMethod;
    cmd.fillAmount = fillAmount;
    cmd.sprite = sprite;
    cmd.preserveAspect = preserveAspect;
    // A Filled image at 0 has nothing to show; a Simple one is queued whatever its fillAmount.
    if (cmd.filled && fillAmount <= 0) return;
    list.commands.push_back(std::move(cmd));
}

// Starts above the 0 of shownRevision_, so a label's first lookup cannot be mistaken for a cached
// one.
std::uint64_t Text::revision_ = 1;

Text::Translator& Text::TheTranslator() {
    static Translator translator;
    return translator;
}

void Text::SetTranslator(Translator translator) {
    TheTranslator() = std::move(translator);
    TranslationsChanged();
}

void Text::TranslationsChanged() { ++revision_; }

const std::string& Text::ShownText() const {
    const Translator& translator = TheTranslator();
    if (!autoTranslate || !translator || text.empty()) return text;
    // Comparing the source too catches code that writes the public `text` directly, without
    // calling a setter.
    if (shownRevision_ != revision_ || shownSource_ != text) {
        shown_ = translator(text);
        shownSource_ = text;
        shownRevision_ = revision_;
    }
    return shown_;
}

void Text::Draw(DrawList& list, const DrawContext& ctx) const {
    if (text.empty()) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    Place(cmd, ctx);
    cmd.color = color;
    cmd.color.a *= ctx.alpha;
    if (cmd.color.a <= 0.001f) return;
    cmd.text = ShownText();
    cmd.rich = richText;
    cmd.fontSize = fontSize * ctx.world.ScaleY();
    cmd.fontStyle = fontStyle;
    cmd.alignment = alignment;
    cmd.wrap = wrap;
    cmd.shrinkToFit = shrinkToFit;
    list.commands.push_back(std::move(cmd));
}

std::string Text::PlainText() const {
    const std::string& text = ShownText();
    if (!richText) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i);
            // Without a '>' the view is empty and the '<' is kept as ordinary text.
            const std::string_view tag =
                std::string_view(text).substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
            const bool known = tag.starts_with("b") || tag.starts_with("/b") || tag.starts_with("i") ||
                               tag.starts_with("/i") || tag.starts_with("color") || tag.starts_with("/color") ||
                               tag.starts_with("size") || tag.starts_with("/size");
            if (close != std::string::npos && known) {
                // Land on the '>', which the loop's ++i then passes: "a<b>c</b>" gives "ac", while
                // "1 < 2" stays whole.
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace engine
