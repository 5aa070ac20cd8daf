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
    // A record kept under key in the browser's local storage (see WebSaveStore.cpp): 0 none,
    // 1 read into *out, 2 longer than maxBytes, 3 storage refused (why into *out).
    pralvio_storage_read: function(key, maxBytes, out) {
        var text;
        try {
            text = window.localStorage.getItem(UTF8ToString(key));
        } catch (e) {
            HEAP32[out >> 2] = pralvio_storage_text(String(e && e.message ? e.message : e));
            return 3;
        }
        if (text === null) return 0;
        if (lengthBytesUTF8(text) > maxBytes) return 2;
        HEAP32[out >> 2] = pralvio_storage_text(text);
        return 1;
    },
    pralvio_storage_read__deps: ['$pralvio_storage_text'],
    // Null when the item was written, else why not, in memory the caller frees.
    pralvio_storage_write: function(key, value) {
        try {
            window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
            return 0;
        } catch (e) {
            return pralvio_storage_text(String(e && e.message ? e.message : e));
        }
    },
    pralvio_storage_write__deps: ['$pralvio_storage_text'],
    pralvio_storage_remove: function(key) {
        try {
            window.localStorage.removeItem(UTF8ToString(key));
            return 0;
        } catch (e) {
            return pralvio_storage_text(String(e && e.message ? e.message : e));
        }
    },
    pralvio_storage_remove__deps: ['$pralvio_storage_text'],
    // A copy of text in memory the caller frees.
    $pralvio_storage_text: function(text) {
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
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
            done(3, 'opened the share page in a new tab');
        else
            done(1, 'this browser cannot share, and no share page could be opened');
    },
    // A message box: heading and body over the game until the player closes it. Non-blocking,
    // but it covers the canvas, so no touch meant for the box reaches the game. Every box is
    // kept in pralvio.messages for whoever looks at the page (the browser test does).
    pralvio_show_message: function(heading, body) {
        var h = UTF8ToString(heading), b = UTF8ToString(body);
        if (window.pralvio && window.pralvio.messages) window.pralvio.messages.push({heading: h, body: b});
        var box = document.getElementById('message');
        if (!box) return;
        document.getElementById('message-heading').textContent = h;
        document.getElementById('message-body').textContent = b;
        box.style.display = 'flex';
        document.getElementById('message-ok').focus();
    },
    // The page's script hides the progress bar once the first frame is on the canvas.
    pralvio_announce_first_frame: function() {
        if (Module.onFirstFrame) Module.onFirstFrame();
    }
});
