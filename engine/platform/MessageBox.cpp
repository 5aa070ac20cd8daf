#include "platform/MessageBox.h"

#include "base/EventLog.h"

#include <SDL.h>

namespace eng {

MessageBox::MessageBox(EventLog& events) : events_(events) {}

MessageBox& MessageBox::shared() {
    static MessageBox box(EventLog::shared());
    return box;
}

void MessageBox::present(const std::string& text, const std::string& title) {
    Json e = Json::object();
    e.set("type", "messagebox");
    e.set("title", title);
    e.set("text", text);
    events_.record(std::move(e));
    if (presenter_) presenter_(text, title);
}

MessageBox::Presenter MessageBox::sdlPresenter(SDL_Window* window) {
    return [window](const std::string& text, const std::string& title) {
        // A window title holds one line: when the title is the one with line breaks, the two
        // swap places so the whole sentence reaches the player.
        const bool swap = title.find('\n') != std::string::npos && text.find('\n') == std::string::npos;
        const std::string& heading = swap ? text : title;
        const std::string& body = swap ? title : text;
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, heading.c_str(), body.c_str(), window) != 0)
            logWarning("message box not shown: %s", SDL_GetError());
        // Clicks and keys made on the game's window while the box was up were meant for the
        // box: taken afterwards they would press the button that opened it again.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    };
}

}  // namespace eng
