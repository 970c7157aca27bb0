// Runs in the shell's own script world of the top frame: hands each message
// of the page's channel to the native handler, with the frame's own URL.
(function () {
    'use strict';
    const eventType = @@value:channel_event@@;
    const handler = window.webkit.messageHandlers.ipc;
    window.addEventListener(eventType, (event) => {
        const body = event.detail;
        handler.postMessage({ frame: location.href, body: typeof body === 'string' ? body : null });
    });
})();
