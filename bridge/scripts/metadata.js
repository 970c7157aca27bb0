(function () {
    'use strict';
    Object.defineProperty(window.__SHELL_INTERNALS__, 'metadata', {
        value: {
            currentWindow: { label: @@value:window_label@@ },
            currentWebview: { label: @@value:webview_label@@ },
        },
    });
})();
