// pralvio: the game in a desktop window. The game is portrait: it draws into a frame of
// --frame WxH pixels (1080 x 1920 by default) that is scaled and letterboxed into a
// resizable window; the mouse is one finger, and a click in the bars reaches nothing. The
// window remembers its size, place, fullscreen and the sound switch; minimised, the game goes
// to the background and its sound pauses; losing focus pauses play. Buttons light up under
// the mouse, and the arrows and Enter work the menus. Every frame is exactly 1/60 s of game
// time, as in the headless host, so a session recorded with --record FILE replays exactly.
// pralvio --help lists the options and keys.

#include "DesktopHost.h"

int main(int argc, char** argv) {
    desktop::DesktopHost host;
    int exitCode = 0;
    if (!host.start(argc, argv, exitCode)) return exitCode;
    while (host.runFrame()) host.waitForNextFrame();
    return host.shutdown();
}
