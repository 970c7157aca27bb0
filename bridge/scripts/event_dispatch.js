{
    const listenersGlobal = @@value:listeners_object@@;
    // The shell calls this with one emission and the ids of the listeners it
    // matched; the page-side registry maps each id to its handler.
    define(window, @@value:listeners_function@@, function (eventData, ids) {
        const registry = window[listenersGlobal];
        const listeners = registry === undefined ? undefined : registry[eventData.event];
        if (listeners === undefined) return;
        for (let index = 0; index < ids.length; index += 1) {
            const entry = listeners[ids[index]];
            if (entry !== undefined) {
                eventData.id = ids[index];
                internals.runCallback(entry.handlerId, eventData);
            }
        }
    });
}
