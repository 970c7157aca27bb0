// Runs in the shell's own script world of the top frame: hands each message
// of the page's channel to the native handler, with the frame's own URL.
(function () {
    'use strict';
    const eventType = @@value:channel_event@@;
    // A text of more UTF-16 units than the shell takes bytes has more UTF-8
    // bytes too: it is refused by its length, and never copied to the shell.
    const maxUnits = @@value:max_message_bytes@@;
    const handler = window.webkit.messageHandlers.ipc;
    window.addEventListener(eventType, (event) => {
        const body = event.detail;
        const text = typeof body === 'string';
        const tooLarge = text && body.length > maxUnits;
        handler.postMessage({ frame: location.href, body: text && !tooLarge ? body : null, tooLarge });
    });
})();
