// Runs in the shell's own script world of the top frame: hands each message
// of the page's channel to the native handler, with the frame's own URL.
// Nothing here is reachable by page scripts.
(function () {
    'use strict';
    const eventType = @@value:channel_event@@;
    // A text of more UTF-16 units than the shell takes bytes has more UTF-8
    // bytes too: it is refused by its length, and never copied to the shell.
    const maxUnits = @@value:max_message_bytes@@;
    // What the shell has been handed and not yet taken is held to one
    // window: the shell's main thread copies each text out of the engine,
    // and takes all that has arrived at once. The rest waits here, in the
    // page's own process, up to the page's bound; more is refused.
    const windowUnits = @@value:window_bytes@@;
    const windowMessages = @@value:window_messages@@;
    const maxUnitsWaiting = @@value:max_bytes_in_flight@@;
    const maxUrlUnits = @@value:max_url_bytes@@;
    const tooLarge = @@value:refused_too_large@@;
    const tooManyInFlight = @@value:refused_in_flight@@;
    // What a waiting message costs beyond its text, so that a flood of
    // empty ones is bounded too.
    const messageUnits = 64;
    const handler = window.webkit.messageHandlers[@@value:message_handler@@];
    // A queue read from `next`, so that taking a message costs the same
    // however many wait; what has been taken is cut off now and then.
    const waiting = [];
    let next = 0;
    let waitingUnits = 0;
    let sentUnits = 0;
    let sentMessages = 0;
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

    function pump() {
        while (next < waiting.length && sentMessages < windowMessages &&
               (sentMessages === 0 || sentUnits + waiting[next].body.length <= windowUnits)) {
            const message = waiting[next];
            waiting[next] = undefined;
            next += 1;
            if (next === waiting.length || next > 4096) {
                waiting.splice(0, next);
                next = 0;
            }
            const units = message.body.length;
            waitingUnits -= units + messageUnits;
            sentUnits += units;
            sentMessages += 1;
            const taken = () => {
                sentUnits -= units;
                sentMessages -= 1;
                pump();
            };
            handler.postMessage(message).then(taken, taken);
        }
    }

    window.addEventListener(eventType, (event) => {
        const body = event.detail;
        const frame = location.href;
        // Anything but a text is ignored, as the shell would.
        if (typeof body !== 'string' || frame.length > maxUrlUnits) return;
        if (body.length > maxUnits) return refuse(tooLarge);
        if (waitingUnits + body.length + messageUnits > maxUnitsWaiting) return refuse(tooManyInFlight);
        waiting.push({ frame, body });
        waitingUnits += body.length + messageUnits;
        pump();
    });
})();
