{
    const osName = @@value:os_name@@;
    const localSchemeForm = @@value:local_scheme_form@@;
    const apply = Reflect.apply;
    const encodeComponent = encodeURIComponent;
    const PromiseConstructor = Promise;
    const Uint32ArrayConstructor = Uint32Array;
    const randomValues = crypto.getRandomValues.bind(crypto);
    const setTimer = setInterval;
    const clearTimer = clearInterval;
    const mapGet = Map.prototype.get;
    const mapSet = Map.prototype.set;
    const mapDelete = Map.prototype.delete;

    // How each platform's engine reaches a custom scheme: directly, or through
    // a host name of the local scheme form.
    const schemeAddressing = {
        __proto__: null,
        linux: 'scheme',
        macos: 'scheme',
        ios: 'scheme',
        windows: 'host',
        android: 'host',
    };
    const addressing = schemeAddressing[osName] ?? 'scheme';

    function convertFileSrc(filePath, protocol = 'asset') {
        const path = encodeComponent(filePath);
        return addressing === 'host'
            ? `${localSchemeForm}://${protocol}.localhost/${path}`
            : `${protocol}://localhost/${path}`;
    }

    const callbacks = new Map();

    // One call of the random source fills a batch of ids: a call and a typed
    // array for each id cost 15-20 microseconds of every round trip. The
    // batch never leaves this scope, so no page can read the ids to come, and
    // its size is a constant because a page can redefine the length getter.
    const idBatchSize = 64;
    const idBatch = new Uint32ArrayConstructor(idBatchSize);
    let nextId = idBatchSize;
    function randomCallbackId() {
        if (nextId === idBatchSize) {
            randomValues(idBatch);
            nextId = 0;
        }
        const id = idBatch[nextId];
        nextId += 1;
        return id;
    }

    function unregisterCallback(id) {
        apply(mapDelete, callbacks, [id]);
    }

    function transformCallback(callback, once = false) {
        const id = randomCallbackId();
        apply(mapSet, callbacks, [id, (data) => {
            if (once) unregisterCallback(id);
            return callback && callback(data);
        }]);
        return id;
    }

    function runCallback(id, data) {
        const handler = apply(mapGet, callbacks, [id]);
        if (handler === undefined) {
            console.warn(`[SHELL] Couldn't find callback id ${id}. This might happen when the app is reloaded while the shell is running an asynchronous operation.`);
            return;
        }
        handler(data);
    }

    // Sends wait here until the dispatcher exists; with the dispatcher
    // defined above this stays empty.
    let waiting = null;
    function send(message) {
        if (typeof internals.ipc === 'function') {
            internals.ipc(message);
            return;
        }
        if (waiting === null) {
            waiting = [];
            const timer = setTimer(() => {
                if (typeof internals.ipc !== 'function') return;
                clearTimer(timer);
                const queued = waiting;
                waiting = null;
                for (let index = 0; index < queued.length; index += 1) internals.ipc(queued[index]);
            }, 50);
        }
        waiting[waiting.length] = message;
    }

    function invoke(cmd, payload = {}, options) {
        return new PromiseConstructor((resolve, reject) => {
            const callback = transformCallback((result) => {
                resolve(result);
                unregisterCallback(error);
            }, true);
            const error = transformCallback((reason) => {
                reject(reason);
                unregisterCallback(callback);
            }, true);
            // A payload or command the transport cannot encode throws here;
            // neither handler can run then, so neither may stay registered.
            try {
                send({ cmd, callback, error, payload, options });
            } catch (reason) {
                unregisterCallback(callback);
                unregisterCallback(error);
                throw reason;
            }
        });
    }

    define(internals, 'convertFileSrc', convertFileSrc);
    define(internals, 'transformCallback', transformCallback);
    define(internals, 'unregisterCallback', unregisterCallback);
    define(internals, 'runCallback', runCallback);
    define(internals, 'callbacks', callbacks);
    define(internals, 'invoke', invoke);
}
