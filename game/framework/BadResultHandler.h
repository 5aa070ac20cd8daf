#pragma once
// The defeat panel: one page ("results_bad.png") over "bgtutorial.png", closed to play the
// level again. Under its ribbon one short line says why the level was lost.

#include "framework/TutorialHandler.h"

#include <array>
#include <string>

namespace eng {
class Label;
}

class BadResultHandler final : public PanelOfPages<BadResultHandler> {
public:
    static constexpr std::array<PageImage, 1> kPages{{{"results_bad.png"}}};
    /// The line's font, size (points of the page) and where its centre sits on the page, px from the top.
    static constexpr const char* kReasonFont = "fonts/riffic.otf";
    static constexpr float kReasonFontSize = 11.0f;
    static constexpr float kReasonFromTopPx = 1140.0f;

    /// The line saying why the level was lost (empty: none).
    void setReason(const std::string& text);
    const std::string& getReason() const { return reason; }
    eng::Label* getReasonLabel() const { return reasonLabel; }

private:
    std::string reason;
    eng::Label* reasonLabel = nullptr;  // a child of the page sprite
};
