// Runs in the shell's own script world of the top frame: hands each message
// of the page's channel to the native handler, with the frame's own URL.
// Nothing here is reachable by page scripts.
(function () {
    'use strict';
    const eventType = @@value:channel_event@@;
    // A text of more UTF-16 units than the shell takes bytes has more UTF-8
    // bytes too: it is refused by its length, and never copied to the shell.
    const maxUnits = @@value:max_message_bytes@@;
    // Texts the shell has not yet taken; more is refused until it has, so
    // that a flood cannot pile up between the page and the shell.
    const maxUnitsInFlight = @@value:max_bytes_in_flight@@;
    const maxUrlUnits = @@value:max_url_bytes@@;
    const tooLarge = @@value:refused_too_large@@;
    const tooManyInFlight = @@value:refused_in_flight@@;
    const handler = window.webkit.messageHandlers.ipc;
    let inFlight = 0;
    // The shell hears of one refusal at a time: a flood of them costs it one.
    let reporting = false;

    function refuse(reason) {
        if (reporting) return;
        reporting = true;
        const reported = () => {
            reporting = false;
        };
        handler.postMessage({ refused: reason }).then(reported, reported);
    }

    window.addEventListener(eventType, (event) => {
        const body = event.detail;
        const frame = location.href;
        // Anything but a text is ignored, as the shell would.
        if (typeof body !== 'string' || frame.length > maxUrlUnits) return;
        if (body.length > maxUnits) return refuse(tooLarge);
        if (inFlight + body.length > maxUnitsInFlight) return refuse(tooManyInFlight);
        const units = body.length;
        inFlight += units;
        const taken = () => {
            inFlight -= units;
        };
        handler.postMessage({ frame, body }).then(taken, taken);
    });
})();
