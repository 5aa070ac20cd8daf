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
#include <map>
#include <utility>

namespace eng {

namespace {
// Open fonts by file and pixel size; fonts live until the process ends (a handful at most).
struct OpenFonts {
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
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    auto key = std::make_pair(file, pixelSize);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    auto checked = damaged.find(file);
    if (checked == damaged.end()) {
        const filecheck::FontInfo info = filecheck::inspectFontFile(file);
        checked =
            damaged.emplace(file, info.verdict == filecheck::Verdict::Usable ? "" : file + " " + info.problem).first;
    }
    if (!checked->second.empty()) {
        why = checked->second;
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (f) fonts[key] = f;
    return f;
}

float pixelsPerPoint() {
    return std::max(1.0f, SceneServices::get().viewScale());
}
}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontPath, float fontSizePoints,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    if (!l->init()) {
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
    l->render();
    l->autorelease();
    return l;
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
    dirty_ = true;
    render();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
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
    dirty_ = false;
    noteLookChanged();
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    textSize_ = {};
    const float ppp = pixelsPerPoint();
    if (!text_.empty()) {
        const std::string file = services.assets().resolve(fontPath_);
        std::string why;
        TTF_Font* font = file.empty() ? nullptr : openFont(file, std::max(1, int(std::lround(fontSize_ * ppp))), why);
        if (!font) {
            if (!fontWarned_) {
                if (why.empty())
                    logWarning("font %s not found or unreadable", fontPath_.c_str());
                else
                    logWarning("font %s is damaged: %s", fontPath_.c_str(), why.c_str());
            }
            fontWarned_ = true;
        } else {
            SDL_Color c{textColor_.r, textColor_.g, textColor_.b, textColor_.a};
            int align = hAlign_ == TextHAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                        : hAlign_ == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT;
            TTF_SetFontWrappedAlign(font, align);
            const Uint32 wrap = dimensions_.width > 0 ? Uint32(std::lround(dimensions_.width * ppp)) : 0;
            SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), c, wrap);
            if (s) {
                texture_ = Texture::createFromSurface(renderer->sdl(), s, fontPath_);
                if (texture_) {
                    texture_->setView(services.textures().view());
                    texture_->retain();
                    textSize_ = {float(s->w) / ppp, float(s->h) / ppp};
                }
                SDL_FreeSurface(s);
            }
        }
        ++renderCount_;
    }
    Size box = textSize_;
    if (dimensions_.width > 0) box.width = dimensions_.width;
    if (dimensions_.height > 0) box.height = dimensions_.height;
    setContentSize(box);
}

void Label::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
    if (dirty_) render();
    if (!texture_ || opacity == 0) return;
    const Size box = getContentSize();
    float x = 0, y = box.height - textSize_.height;
    if (hAlign_ == TextHAlignment::Center)
        x = (box.width - textSize_.width) / 2;
    else if (hAlign_ == TextHAlignment::Right)
        x = box.width - textSize_.width;
    if (vAlign_ == TextVAlignment::Center)
        y = (box.height - textSize_.height) / 2;
    else if (vAlign_ == TextVAlignment::Bottom)
        y = 0;
    const Color3B& tint = getColor();
    renderer.drawTexture(texture_, {0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh())}, false,
                         {x, y, textSize_.width, textSize_.height}, world, {tint.r, tint.g, tint.b, opacity});
}

void Label::describe(Json& out) const {
    out.set("text", text_);
}

}  // namespace eng
