// The page's side of the web host (linked with --js-library): the browser's storage, the
// page's address and the page's script, called from hosts/web/main.cpp.
mergeInto(LibraryManager.library, {
  // The settings text kept in the browser's local storage, in memory the caller frees; 0 for none.
  pralvio_stored_settings_text: function () {
    var text = null;
    try {
      text = window.localStorage.getItem("pralvio.settings");
    } catch (e) {
      // Storage refused (a private window): the defaults.
    }
    if (text === null) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },
  pralvio_store_settings_text: function (text) {
    try {
      window.localStorage.setItem("pralvio.settings", UTF8ToString(text));
    } catch (e) {
      // Storage refused: the settings last as long as the page.
    }
  },
  // The seed the page's address gives (?seed=N), or -1.
  pralvio_seed_in_address: function () {
    var v = new URLSearchParams(window.location.search).get("seed");
    return v !== null && /^[0-9]{1,9}$/.test(v) ? Number(v) : -1;
  },
  // The page's script hides the progress bar once the first frame is on the canvas.
  pralvio_announce_first_frame: function () {
    if (Module.onFirstFrame) Module.onFirstFrame();
  }
});
