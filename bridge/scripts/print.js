// A plain assignment: pages may put their own print back.
(function () {
    'use strict';
    window.print = function print() {
        return window.__SHELL_INTERNALS__.invoke('plugin:webview|print');
    };
})();
