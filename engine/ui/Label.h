#pragma once
// A line or box of text drawn with a TrueType font. The text is rendered when it changes (only
// this label re-renders), at the frame's pixel density so it stays crisp; the texture is made
// from it when the label is first drawn, so a host that never draws makes none.

#include "scene/Node.h"

#include <memory>
#include <string>

namespace eng {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    /// Text in the font at fontPath (an asset path), size in points; dimensions (0, 0) fit the
    /// text, a width wraps it. Returns a label even when the font is missing (it shows nothing).
    static Label* createWithTTF(const std::string& text, const std::string& fontPath, float fontSizePoints,
                                const Size& dimensions = {}, TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setDimensions(const Size& dimensions);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    float getFontSize() const { return fontSize_; }
    /// Times the text was rendered (tests check that unchanged text does not re-render).
    unsigned getRenderCount() const { return renderCount_; }
    /// Drops the texts kept for rendering again (a process starting afresh has none).
    static void forgetRenderedTexts();
    struct TextPixels;

    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;
    void describe(Json& out) const override;

private:
    Label() = default;
    void render();

    std::string text_;
    std::string fontPath_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};
    std::string fontFile_, fontRoot_;           // fontPath_ resolved, and the asset root it was found in
    std::shared_ptr<const TextPixels> pixels_;  // the rendered text, until its texture is made
    Texture* texture_ = nullptr;
    Size textSize_;  // rendered text in points
    bool dirty_ = true;
    bool fontWarned_ = false;
    unsigned renderCount_ = 0;
};

}  // namespace eng
