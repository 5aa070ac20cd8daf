// The page's side of the web host (linked with --js-library): the browser's storage, the
// page's address and the page's script, called from hosts/web/main.cpp.
mergeInto(LibraryManager.library, {
    // The settings text kept in the browser's local storage, in memory the caller frees; 0 for none.
    pralvio_stored_settings_text: function() {
        var text = null;
        try {
            text = window.localStorage.getItem('pralvio.settings');
        } catch (e) {
            // Storage refused (a private window): the defaults.
        }
        if (text === null) return 0;
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    },
    pralvio_store_settings_text: function(text) {
        try {
            window.localStorage.setItem('pralvio.settings', UTF8ToString(text));
        } catch (e) {
            // Storage refused: the settings last as long as the page.
        }
    },
    // The seed the page's address gives (?seed=N), or -1.
    pralvio_seed_in_address: function() {
        var v = new URLSearchParams(window.location.search).get('seed');
        return v !== null && /^[0-9]{1,9}$/.test(v) ? Number(v) : -1;
    },
    // Share id: the card (a PNG in the page's memory, or none), the texts and the link through
    // the browser's share sheet where it has one, else the link's share page in a tab. The
    // outcome goes back through pralvio_share_done (0 shared, 1 failed, 2 cancelled).
    pralvio_web_share: function(id, cardPath, title, text, link, sharePage) {
        var done = function(outcome, how) {
            Module.ccall('pralvio_share_done', null, ['number', 'number', 'string'], [id, outcome, how]);
        };
        var data = {title: UTF8ToString(title), text: UTF8ToString(text)};
        var url = UTF8ToString(link);
        if (url) data.url = url;
        var path = UTF8ToString(cardPath);
        if (path) {
            try {
                var card = new File([FS.readFile(path)], path.split('/').pop(), {type: 'image/png'});
                if (navigator.canShare && navigator.canShare({files: [card]})) data.files = [card];
            } catch (e) {
                // No file for the share sheet: the texts and the link go alone.
            }
        }
        if (navigator.share) {
            navigator.share(data).then(
                function() {
                    done(0, data.files ? 'shared the card through the browser' : 'shared the link through the browser');
                },
                function(e) {
                    if (e && e.name === 'AbortError')
                        done(2, '');
                    else
                        done(1, 'the browser refused the share: ' + (e && e.message ? e.message : e));
                });
            return;
        }
        var page = UTF8ToString(sharePage);
        if (page && window.open(page, '_blank'))
            done(0, 'opened the share page in a new tab');
        else
            done(1, 'this browser cannot share, and no share page could be opened');
    },
    // The page's script hides the progress bar once the first frame is on the canvas.
    pralvio_announce_first_frame: function() {
        if (Module.onFirstFrame) Module.onFirstFrame();
    }
});
