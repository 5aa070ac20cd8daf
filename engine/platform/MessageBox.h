#pragma once
// Message boxes: a short text with a title, shown by the host. Every box is recorded as a
// "messagebox" event; the desktop host also puts up a real dialog through its presenter,
// and the headless host only records.

#include <functional>
#include <string>

struct SDL_Window;

namespace eng {

class EventLog;

class MessageBox {
public:
    /// Puts the box on screen (may block until the player closes it).
    using Presenter = std::function<void(const std::string& text, const std::string& title)>;

    /// A message box service recording into events, with no presenter.
    explicit MessageBox(EventLog& events);
    /// The process's service, recording into EventLog::shared().
    static MessageBox& shared();

    /// The game's call: shows text under title through the shared service.
    static void show(const std::string& text, const std::string& title) { shared().present(text, title); }
    /// Installs the shared service's presenter (empty: record only).
    static void setPresenter(Presenter presenter) { shared().setPresenterFunction(std::move(presenter)); }
    /// A presenter showing SDL's simple dialog over window (may be null).
    static Presenter sdlPresenter(SDL_Window* window);

    /// Records the box and hands it to the presenter.
    void present(const std::string& text, const std::string& title);
    void setPresenterFunction(Presenter presenter) { presenter_ = std::move(presenter); }

private:
    EventLog& events_;
    Presenter presenter_;
};

}  // namespace eng
