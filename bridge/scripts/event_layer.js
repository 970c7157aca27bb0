(function () {
    'use strict';
    const listenersGlobal = @@value:listeners_object@@;

    // Forgets the page's handler of one listener; the shell's own record goes
    // with the unlisten command.
    function unregisterListener(event, eventId) {
        const registry = window[listenersGlobal];
        const listeners = registry === undefined ? undefined : registry[event];
        const entry = listeners === undefined ? undefined : listeners[eventId];
        if (entry !== undefined) {
            window.__SHELL_INTERNALS__.unregisterCallback(entry.handlerId);
        }
    }

    const layer = {};
    Object.defineProperty(layer, 'unregisterListener', { value: unregisterListener });
    Object.defineProperty(window, '__SHELL_EVENT_PLUGIN_INTERNALS__', { value: layer });
})();
