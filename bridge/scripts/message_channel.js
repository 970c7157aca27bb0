// The page's one way to the shell's message handler. The handler lives in
// the shell's own script world, out of reach of page scripts and frames; a
// relay there listens for this event. Its type is a secret of the run, like
// the key, so no page listener can receive a message.
(function () {
    'use strict';
    // document.open() runs this again in the same window, after page code
    // may have replaced any built-in: the first run's channel stays, and the
    // secret is not touched again.
    if ('ipc' in window) return;
    const eventType = @@value:channel_event@@;
    const apply = Reflect.apply;
    const dispatch = EventTarget.prototype.dispatchEvent;
    const CustomEventConstructor = CustomEvent;
    const target = window;

    const channel = Object.freeze({
        // False when the relay refused the message, which it does by
        // cancelling the event: the message never reaches the shell.
        postMessage(message) {
            // An init dictionary without a prototype: reading its members
            // runs no accessor a page planted on Object.prototype.
            const init = { __proto__: null, detail: message, cancelable: true };
            return apply(dispatch, target, [new CustomEventConstructor(eventType, init)]);
        },
    });
    Object.defineProperty(window, 'ipc', { value: channel });
})();
