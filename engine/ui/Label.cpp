/*
 * Turns a label's text into pixels with SDL_ttf, and the pixels into a texture, as two separate
 * steps. The setters mark the label dirty and call render, which finds the font, takes the pixels
 * from a shared cache or makes them, and sets the content size; draw makes the texture on first
 * use and then drops the label's hold on the pixels. Without a renderer, render leaves the label
 * dirty and draw tries again. The open fonts, the findings on font files and the cache are shared
 * by all labels and used without a lock, so labels belong on one thread.
 */
#include "ui/Label.h"

#include "assets/AssetLocator.h"
#include "assets/FileCheck.h"

#include "base/EventLog.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "scene/SceneServices.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace eng {

namespace {
// Open fonts by file and pixel size; fonts live until the process ends (a handful at most).
struct OpenFonts {
    // A font is opened at one pixel size, so the same file at 24 and at 48 px makes two entries.
    std::map<std::pair<std::string, int>, TTF_Font*> byFileAndSize;
    // Closed at exit so that leak checks see every font freed.
    ~OpenFonts() {
        for (auto& entry : byFileAndSize) TTF_CloseFont(entry.second);
    }
};

// Null with why when the font cannot be used; a damaged file is refused before FreeType sees it.
TTF_Font* openFont(const std::string& file, int pixelSize, std::string& why) {
    static OpenFonts open;
    static std::map<std::string, std::string> damaged;  // file → its problem, checked once a session
    auto& fonts = open.byFileAndSize;
    // This failure leaves why unset, as a failed open below does, and the caller then logs the
    // font as not found or unreadable.
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    auto key = std::make_pair(file, pixelSize);
    // A font found here passed the file check when it was first opened, so the check is not
    // repeated.
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    auto checked = damaged.find(file);
    if (checked == damaged.end()) {
        // The finding is kept by file alone, so asking for another size of the same font does not
        // inspect it again.
        const filecheck::FontInfo info = filecheck::inspectFontFile(file);
        checked =
            damaged.emplace(file, info.verdict == filecheck::Verdict::Usable ? "" : file + " " + info.problem).first;
    }
    if (!checked->second.empty()) {
        why = checked->second;
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    // Only a success is kept; after a failed open the next call tries the file again.
    if (f) fonts[key] = f;
    return f;
}

}  // namespace

// A rendered text's pixels. A text in one colour (as the blended renderer makes it: every
// pixel the text's colour, only the alpha varying) is kept as its alpha alone, a quarter of
// its pixels; any other is kept whole.
struct Label::TextPixels {
    int width = 0, height = 0;
    uint32_t rgb = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<uint8_t> alpha;
    SDL_Surface* whole = nullptr;

    explicit TextPixels(SDL_Surface* surface) : width(surface->w), height(surface->h) {
        if (oneColour(surface)) {
            SDL_GetSurfaceBlendMode(surface, &blend);
        } else {
            // SDL counts references to a surface: this one lets the caller free its own as usual
            // while the pixels stay alive here.
            ++surface->refcount;
            whole = surface;
        }
    }
    ~TextPixels() {
        if (whole) SDL_FreeSurface(whole);
    }
    TextPixels(const TextPixels&) = delete;
    TextPixels& operator=(const TextPixels&) = delete;
    // A text of 200 x 50 px takes 10,000 bytes as alpha, against at least 40,000 as a whole 32-bit
    // surface. The cache's limits are counted in these bytes.
    size_t bytes() const { return whole ? size_t(whole->h) * size_t(whole->pitch) : alpha.size(); }
    /// The pixels as a surface (the caller's to free); null when SDL has no memory for it.
    SDL_Surface* surface() const {
        if (whole) {
            // The caller gets the shared surface itself, not a copy: its free only drops this
            // reference, and it must not write to the pixels.
            ++whole->refcount;
            return whole;
        }
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out) return nullptr;
        // The rebuilt surface gets the blend mode of the one it came from, as a new surface would
        // otherwise have SDL's default.
        SDL_SetSurfaceBlendMode(out, blend);
        for (int y = 0; y < height; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(y) * size_t(out->pitch));
            const uint8_t* a = alpha.data() + size_t(y) * size_t(width);
            // Alpha goes in the top byte over the shared colour: alpha 0x80 with colour 0xFF0000
            // gives 0x80FF0000.
            for (int x = 0; x < width; ++x) row[x] = uint32_t(a[x]) << 24 | rgb;
        }
        return out;
    }

private:
    bool oneColour(SDL_Surface* surface) {
        // The pixels are read below as 32-bit words with alpha on top, straight from memory, so
        // any other format, a surface that needs locking and an empty one are kept whole.
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface) || surface->w <= 0 ||
            surface->h <= 0)
            return false;
        const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
        const uint32_t first = *reinterpret_cast<const uint32_t*>(pixels) & 0xFFFFFFu;
        uint32_t differs = 0;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(surface->pitch));
            // Any colour bit that departs from the first pixel's stays set in differs: 0xFFFFFE
            // against 0xFFFFFF leaves 1. Alpha is masked out, so it may vary freely.
            for (int x = 0; x < surface->w; ++x) differs |= (row[x] & 0xFFFFFFu) ^ first;
        }
        if (differs) return false;
        // Filled only once the whole surface has passed, so a text kept whole leaves alpha empty.
        // Rows are packed by width here, while the surface steps by pitch, which may include
        // padding.
        alpha.resize(size_t(surface->w) * size_t(surface->h));
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(surface->pitch));
            uint8_t* a = alpha.data() + size_t(y) * size_t(surface->w);
            for (int x = 0; x < surface->w; ++x) a[x] = uint8_t(row[x] >> 24);
        }
        rgb = first;
        return true;
    }
};

namespace {

// Texts rendered lately, by everything that makes their pixels: a scoreboard's clock and
// count come back to the same strings level after level, and rendering one again costs far
// more than a look-up. The least recently used go first once the cache holds too much.
class RenderedTexts {
public:
    using Pixels = std::shared_ptr<const Label::TextPixels>;
    // Holds all that shapes the pixels. Something new that changes how a text looks must be added
    // here and to the comparison, or two different texts would share one entry.
    struct Key {
        std::string file;
        int pixelSize = 0;
        uint32_t rgba = 0;
        int align = 0;
        Uint32 wrap = 0;
        std::string text;
        bool operator<(const Key& o) const {
            // The numbers are compared before the strings, so most differing keys are told apart
            // cheaply.
            return std::tie(pixelSize, rgba, align, wrap, text, file) <
                   std::tie(o.pixelSize, o.rgba, o.align, o.wrap, o.text, o.file);
        }
    };
    void clear() {
        // Labels that still hold pixels from here keep them, as the ownership is shared.
        entries_.clear();
        bytes_ = 0;
    }
    Pixels find(const Key& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        // A hit counts as a use and moves the entry to the back of the queue for dropping.
        it->second.lastUse = ++clock_;
        return it->second.pixels;
    }
    /// Keeps pixels for key, when they are small enough to be worth it.
    void keep(Key key, const Pixels& pixels) {
        // The key must not be in the cache already, or its bytes would be counted twice; render
        // calls this only after find has missed. With 4,000,000 bytes held, a text of 300,000
        // would pass the limit of 4,194,304, so the oldest entries go until it fits. The limit per
        // entry is far below the total, so the loop ends with room at the latest when the cache is
        // empty.
        const size_t bytes = pixels->bytes();
        if (bytes > kMaxEntryBytes) return;
        while (!entries_.empty() && bytes_ + bytes > kMaxBytes) dropOldest();
        bytes_ += bytes;
        entries_[std::move(key)] = {pixels, bytes, ++clock_};
    }

private:
    static constexpr size_t kMaxBytes = size_t(4) << 20;         // all kept texts' pixels
    static constexpr size_t kMaxEntryBytes = size_t(512) << 10;  // a larger text is rendered each time
    struct Entry {
        Pixels pixels;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    // Needs at least one entry. It looks through them all, which happens only when a new text does
    // not fit.
    void dropOldest() {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        bytes_ -= oldest->second.bytes;
        entries_.erase(oldest);
    }
    std::map<Key, Entry> entries_;
    // The sum of the bytes of all entries; keep, dropOldest and clear must change both together.
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
};

RenderedTexts& renderedTexts() {
    static RenderedTexts texts;
    return texts;
}

float pixelsPerPoint() {
    // A view scaled below one pixel per point still gets text at one: 0.5 becomes 1, while 2.5
    // stays.
    return std::max(1.0f, SceneServices::get().viewScale());
}
}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontPath, float fontSizePoints,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    if (!l->init()) {
        // Not autoreleased yet, so a failed label is deleted directly.
        delete l;
        return nullptr;
    }
    l->text_ = text;
    l->fontPath_ = fontPath;
    l->fontSize_ = fontSizePoints;
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->setAnchorPoint({0.5f, 0.5f});
    // The fields were set directly and dirty_ starts out true, so the text is rendered once here
    // and not once per setter.
    l->render();
    l->autorelease();
    return l;
}

void Label::forgetRenderedTexts() {
    renderedTexts().clear();
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
    render();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    dirty_ = true;
    render();
}

void Label::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    // There is no test for an unchanged value, so each call renders again, though the pixels may
    // come from the cache.
    dirty_ = true;
    render();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    // Only the horizontal alignment is part of the pixels. The vertical one just moves the text
    // within its box in draw, so changing it alone can reuse cached pixels.
    hAlign_ = h;
    vAlign_ = v;
    dirty_ = true;
    render();
}

void Label::render() {
    if (!dirty_) return;
    SceneServices& services = SceneServices::get();
    Renderer* renderer = services.renderer();
    if (!renderer) return;  // drawn once a renderer exists
    // Cleared before the work, so a label whose font fails is not tried again on each draw, only
    // after a setter marks it dirty.
    dirty_ = false;
    noteLookChanged();
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    pixels_.reset();
    // Stays zero for an empty text or an unusable font, and the box below then comes from the
    // dimensions alone.
    textSize_ = {};
    const float ppp = pixelsPerPoint();
    if (!text_.empty()) {
        // The font's file is looked up once per asset root: the look-up asks the file system.
        const AssetLocator& assets = services.assets();
        // A look-up that found nothing leaves the path empty, so the next render asks again.
        if (fontFile_.empty() || fontRoot_ != assets.getRoot()) {
            fontFile_ = assets.resolve(fontPath_);
            fontRoot_ = assets.getRoot();
        }
        const std::string& file = fontFile_;
        std::string why;
        // 12 points at 2.5 pixels per point open the font at 30 px; the floor of 1 keeps tiny
        // sizes from becoming zero.
        const int pixelSize = std::max(1, int(std::lround(fontSize_ * ppp)));
        TTF_Font* font = file.empty() ? nullptr : openFont(file, pixelSize, why);
        if (!font) {
            if (!fontWarned_) {
                if (why.empty())
                    logWarning("font %s not found or unreadable", fontPath_.c_str());
                else
                    logWarning("font %s is damaged: %s", fontPath_.c_str(), why.c_str());
            }
            // Each label warns once, however often its text changes.
            fontWarned_ = true;
        } else {
            SDL_Color c{textColor_.r, textColor_.g, textColor_.b, textColor_.a};
            int align = hAlign_ == TextHAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                        : hAlign_ == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT;
            // A width of 100 points at 2 pixels per point wraps at 200 px; with 0 the text breaks
            // only at its own line breaks.
            const Uint32 wrap = dimensions_.width > 0 ? Uint32(std::lround(dimensions_.width * ppp)) : 0;
            // The colour is packed with red on top: (255, 128, 0, 255) becomes 0xFF8000FF.
            RenderedTexts::Key key{
                file,  pixelSize, uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a,
                align, wrap,      text_};
            pixels_ = renderedTexts().find(key);
            if (!pixels_) {
                // The font object is shared by labels of the same file and size, so it may still
                // carry another label's alignment.
                TTF_SetFontWrappedAlign(font, align);
                if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), c, wrap)) {
                    pixels_ = std::make_shared<const TextPixels>(s);
                    // TextPixels has by now copied the alpha or taken its own reference, so this
                    // frees only the reference held here.
                    SDL_FreeSurface(s);
                    renderedTexts().keep(std::move(key), pixels_);
                }
            }
            // Back to points: 300 px at 2 pixels per point are 150 points wide.
            if (pixels_) textSize_ = {float(pixels_->width) / ppp, float(pixels_->height) / ppp};
        }
        // Also counts a render served from the cache or stopped by a missing font, but not one of
        // an empty text.
        ++renderCount_;
    }
    Size box = textSize_;
    // Each given dimension replaces the text's own, so a width alone leaves the height to follow
    // the wrapped lines.
    if (dimensions_.width > 0) box.width = dimensions_.width;
    if (dimensions_.height > 0) box.height = dimensions_.height;
    setContentSize(box);
}

void Label::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
    // Catches a label made or changed while there was no renderer.
    if (dirty_) render();
    if (pixels_ && !texture_) {
        if (SDL_Surface* s = pixels_->surface()) {
            texture_ = Texture::createFromSurface(renderer.sdl(), s, fontPath_);
            SDL_FreeSurface(s);
        }
        if (texture_) {
            texture_->setView(SceneServices::get().textures().view());
            // This reference is given back by the next render or by the destructor.
            texture_->retain();
        }
        // The texture now stands for the text; the cache may still hold the pixels for other
        // labels.
        pixels_.reset();
    }
    if (!texture_ || opacity == 0) return;
    const Size box = getContentSize();
    // y grows upwards, so Top is the largest offset. Text of 120 x 20 in a box of 200 x 50 sits at
    // x 0, 40 or 80 for left, centre and right, and at y 30, 15 or 0 for top, centre and bottom.
    // Text larger than its box gets a negative offset and spills over.
    float x = 0, y = box.height - textSize_.height;
    if (hAlign_ == TextHAlignment::Center)
        x = (box.width - textSize_.width) / 2;
    else if (hAlign_ == TextHAlignment::Right)
        x = box.width - textSize_.width;
    if (vAlign_ == TextVAlignment::Center)
        y = (box.height - textSize_.height) / 2;
    else if (vAlign_ == TextVAlignment::Bottom)
        y = 0;
    // The node's colour and opacity are applied when drawing, so changing them needs no new
    // render, unlike setTextColor, whose colour is in the pixels.
    const Color3B& tint = getColor();
    renderer.drawTexture(texture_, {0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh())}, false,
                         {x, y, textSize_.width, textSize_.height}, world, {tint.r, tint.g, tint.b, opacity});
}

void Label::describe(Json& out) const {
    out.set("text", text_);
}

}  // namespace eng
