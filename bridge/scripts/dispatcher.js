// Brownfield: messages go to the transport as they are.
define(internals, 'ipc', Object.freeze(function ipc(message) {
    internals.postMessage(message);
}));
