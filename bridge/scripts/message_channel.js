// The page's one way to the shell's message handler. The web process offers
// a native post function under a configurable global; it is taken here, before
// any page script runs, and the global is removed so that only window.ipc
// remains.
(function () {
    'use strict';
    const globalName = @@value:native_post_global@@;
    const nativePost = window[globalName];
    delete window[globalName];

    const channel = Object.freeze({
        postMessage(message) {
            nativePost(message);
        },
    });
    Object.defineProperty(window, 'ipc', { value: channel });
})();
