(function () {
    'use strict';
    Object.defineProperty(window.__SHELL_INTERNALS__.plugins, 'path', {
        value: { sep: @@value:separator@@, delimiter: @@value:delimiter@@ },
    });
})();
