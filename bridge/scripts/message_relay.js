// Runs in the shell's own script world of the top frame: hands each message
// of the page's channel to the native handler, with the frame's own URL.
// Nothing here is reachable by page scripts.
(function () {
    'use strict';
    const eventType = @@value:channel_event@@;
    const utf8Length = @@raw:utf8_length@@;
    const maxBytes = @@value:max_message_bytes@@;
    // What the shell has been handed and is not done with is held to one
    // window: its main thread copies each text out of the engine and takes
    // all that has arrived at once, and its workers hold the large ones
    // until they are read. The shell answers a message once it is done with
    // it. The rest waits here, in the page's own process, up to the page's
    // bound; more is refused.
    const windowBytes = @@value:window_bytes@@;
    const windowMessages = @@value:window_messages@@;
    const maxBytesWaiting = @@value:max_bytes_in_flight@@;
    const maxUrlBytes = @@value:max_url_bytes@@;
    // What a waiting message costs beyond its text, so that a flood of
    // empty ones is bounded too.
    const messageBytes = 64;
    const handler = window.webkit.messageHandlers[@@value:message_handler@@];
    // A queue read from `next`, so that taking a message costs the same
    // however many wait; what has been taken is cut off now and then.
    const waiting = [];
    let next = 0;
    let waitingBytes = 0;
    let sentBytes = 0;
    let sentMessages = 0;

    function pump() {
        while (next < waiting.length && sentMessages < windowMessages &&
               (sentMessages === 0 || sentBytes + waiting[next].bytes <= windowBytes)) {
            const { message, bytes } = waiting[next];
            waiting[next] = undefined;
            next += 1;
            if (next === waiting.length || next > 4096) {
                waiting.splice(0, next);
                next = 0;
            }
            waitingBytes -= bytes + messageBytes;
            sentBytes += bytes;
            sentMessages += 1;
            const taken = () => {
                sentBytes -= bytes;
                sentMessages -= 1;
                pump();
            };
            handler.postMessage(message).then(taken, taken);
        }
    }

    // A refusal cancels the event: the page's transport learns of it at
    // once and fails the invocation itself, since nothing reaches the shell.
    // The shell takes only texts, and none longer than it would read; a
    // text of more UTF-16 units than that has more bytes too, and is
    // refused without being counted.
    window.addEventListener(eventType, (event) => {
        const body = event.detail;
        const frame = location.href;
        if (typeof body !== 'string' || body.length > maxBytes || utf8Length(frame) > maxUrlBytes) {
            return event.preventDefault();
        }
        const bytes = utf8Length(body);
        if (bytes > maxBytes || waitingBytes + bytes + messageBytes > maxBytesWaiting) return event.preventDefault();
        waiting.push({ message: { frame, body }, bytes });
        waitingBytes += bytes + messageBytes;
        pump();
    });
})();
